# Quick start: `make run` opens the editor on an invented demo game, `make test` runs every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Test programs mostly wait on terminals and the programs they start: CI runs them wider than it builds.
CTEST_JOBS ?= $(JOBS)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# The generator's own file is written last: a configure that failed half way runs again.
GENERATED := $(if $(GENERATOR),build.ninja,Makefile)
# Builds in fresh folders reuse what another build compiled the same way.
CCACHE := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
DEMO_DIR := $(BUILD)/demo
PREFIX ?= /usr/local
WINDOWS_BUILD ?= build-windows
WEB_BUILD ?= build-web
WEB_PORT ?= 8027

.PHONY: all packages build run test asan test-asan bench fuzz compat clean install uninstall package windows windows-tests \
	test-windows dist libcxx test-libcxx web serve-web test-web

all: build

# The Debian packages the goal needs, installed when missing (tools/need-packages says how).
NEED ?= run
packages:
	@tools/need-packages $(NEED)

CONFIGURED := $(BUILD)/$(GENERATED)
$(CONFIGURED): | packages
	cmake -S . -B $(BUILD) $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(CONFIGURED)
	cmake --build $(BUILD) -j $(JOBS)

# Only the editor and the demo tool: the tests are built by make test.
run: $(CONFIGURED)
	cmake --build $(BUILD) -j $(JOBS) --target edqsr make-demo-game
	@test -f $(DEMO_DIR)/SAVE1.GAM || $(BUILD)/make-demo-game $(DEMO_DIR)
	cd $(DEMO_DIR) && $(abspath $(BUILD))/edqsr

# A build configured before GoogleTest was there is configured again for the tests.
test: NEED = test
test: $(CONFIGURED)
	@test -f $(BUILD)/tests/configured || cmake $(BUILD) >/dev/null
	@test -f $(BUILD)/tests/configured || { echo "make test: $(BUILD) has no tests (GoogleTest not found, or EDQSR_TESTS=OFF)"; exit 1; }
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(CTEST_JOBS)

$(ASAN_BUILD)/$(GENERATED):
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Debug -DEDQSR_SANITIZE=ON

# The sanitizer build (asan), and its tests run (test-asan).
asan: $(ASAN_BUILD)/$(GENERATED)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(CTEST_JOBS)

bench:
	cmake -S . -B build-bench $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Release -DEDQSR_BENCH=ON -DEDQSR_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@if [ -x bench/run ]; then bench/run build-bench; fi

fuzz:
	CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Debug -DEDQSR_FUZZ=ON -DEDQSR_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	@if [ -x fuzz/run ]; then fuzz/run build-fuzz $${FUZZ_SECONDS:-60}; fi

# make install [PREFIX=/usr/local] [DESTDIR=/staging]. What was installed is listed, without DESTDIR, in
# $(BUILD)/install_manifest.txt; make uninstall (with the same DESTDIR) removes it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "make uninstall: no $(BUILD)/install_manifest.txt: nothing was installed from $(BUILD)"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' -r rm -f --
	sed -n 's|^\(.*/\(doc\|share\)/edqsr\)/.*|$(DESTDIR)\1|p' $(BUILD)/install_manifest.txt | sort -u | xargs -d '\n' -r rmdir --ignore-fail-on-non-empty --
	rm -f $(BUILD)/install_manifest.txt

# The Debian package, in $(BUILD) (the release archives: make dist).
package: build
	cd $(BUILD) && cpack

# Real terminal emulators under Xvfb, driven with xdotool: the key matrix and one edit per terminal.
# Installs what it needs with apt-get; not part of test.
compat: build
	tools/compat/run $(BUILD)

# Windows: edqsr.exe cross-built with mingw-w64, one file that needs no DLLs beyond the system's.
$(WINDOWS_BUILD)/$(GENERATED):
	cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake)

windows: $(WINDOWS_BUILD)/$(GENERATED)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target edqsr

# The Windows program and its unit tests (windows-tests); those tests, a headless run and a whole-program
# run under wine (test-windows).
windows-tests: $(WINDOWS_BUILD)/$(GENERATED)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: build windows-tests
	tests/wine/run $(WINDOWS_BUILD) $(BUILD)

# The POSIX build with clang and its own C++ library (as on macOS and the BSDs); GoogleTest built alongside
# (libcxx), and its tests run (test-libcxx).
libcxx:
	CC=clang CXX=clang++ cmake -S . -B build-libcxx $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DEDQSR_GTEST_FROM_SOURCE=ON
	cmake --build build-libcxx -j $(JOBS)

test-libcxx: libcxx
	cd build-libcxx && ctest --output-on-failure -j $(CTEST_JOBS)

# The editor in a web browser: the static site in $(WEB_BUILD)/site (emscripten, and npm for the terminal
# widget at the lockfile's versions).
web:
	JOBS=$(JOBS) web/build $(WEB_BUILD)

# Serves the site on this machine only; open the address it prints in Chromium, Edge or Opera.
serve-web:
	@test -f $(WEB_BUILD)/site/index.html || { echo "make serve-web: no site yet: run make web first"; exit 1; }
	@echo "The editor in a browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The site in headless Chromium against the native build, screen by screen and byte by byte.
test-web: build
	JOBS=$(JOBS) web/test-web $(BUILD) $(WEB_BUILD)

# The release archives for Linux and Windows in dist/, reproducible (SOURCE_DATE_EPOCH or the last commit);
# the web site's too once make web has built it.
dist: build windows
	tools/make-dist $(BUILD) $(WINDOWS_BUILD) dist $(if $(wildcard $(WEB_BUILD)/site/index.html),$(WEB_BUILD)/site)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz build-libcxx $(WINDOWS_BUILD) $(WEB_BUILD) build-ci
