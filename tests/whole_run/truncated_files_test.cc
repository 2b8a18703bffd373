// Files cut short or made of odd bytes: a saved game too short for its regions is refused and left as it
// was; the game's data files at every length around what is read from them load without a fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/game_tables.h"
#include "edqsr/save_game.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/game_files.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

std::string RefusalFor(int64_t size) {
  return "not a saved game (" + std::to_string(size) + " bytes, at least 50600 expected)";
}

TEST(TruncatedSaveGame, EveryLengthBelowTheDesignRegionsEndIsRefusedAndLeftAsItWas) {
  TempDir dir;
  const demo::Bytes full = demo::DemoSaveGame(6);
  const std::string path = dir.File("CUT.GAM");
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  int tried = 0;
  for (int64_t length = 0; length < kMinSaveGameSize; ++length) {
    if (length > 0) {
      ASSERT_EQ(::pwrite(fd, &full[length - 1], 1, length - 1), 1);  // grow by one byte
    }
    SaveGame game;
    try {
      LoadPlanets(game, SystemFileSystem(), path);
      FAIL() << length << " bytes loaded";
    } catch (const FileError& e) {
      ASSERT_EQ(e.File(), path);
      ASSERT_EQ(e.Message(), RefusalFor(length));
    }
    ASSERT_FALSE(game.file);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    ASSERT_EQ(st.st_size, length);
    ++tried;
  }
  ::close(fd);
  EXPECT_EQ(tried, 50600);
  EXPECT_EQ(dir.Read("CUT.GAM"), demo::Bytes(full.begin(), full.begin() + kMinSaveGameSize - 1));
  std::printf("[ truncation ] %d lengths refused\n", tried);
}

// The whole program on a headless console, as the real entry runs it.
TEST(TruncatedSaveGame, TheProgramEndsWithTheRefusalBeforeShowingAnything) {
  for (int64_t length : {0, 1, 184, 29800, 50599}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const demo::Bytes whole = demo::DemoSaveGame(2);
    const demo::Bytes cut(whole.begin(), whole.begin() + length);
    dir.Write("SHORT.GAM", cut);
    HeadlessConsole hc;
    hc.keys.Push({kEnter, kAltS, kEsc, kF2, kAltS, kEsc, kEsc, 'y'});
    Editor ed(hc.console, SystemFileSystem());
    ed.directory = dir.Path();
    try {
      StartUp(ed, "SHORT.GAM", EditorMenu());
      FAIL() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Message(), RefusalFor(length));
    }
    EXPECT_EQ(hc.keys.Remaining(), 8u) << "no key was read";
    EXPECT_EQ(dir.Read("SHORT.GAM"), cut);
  }
}

TEST(TruncatedSaveGame, ShortestAndLongFilesLoadAndSaveEveryRegionWithoutChangingLength) {
  for (size_t size : {size_t(kMinSaveGameSize), size_t(1) << 20}) {
    SCOPED_TRACE(size);
    TempDir dir;
    demo::Bytes save = demo::SaveWithPlanets(LetterNames(30), size, 9);
    for (int n = 1; n <= kDesignCount; ++n) demo::PutDesign(save, n, demo::DemoDesign(1, n));
    dir.Write("EDGE.GAM", save);
    HeadlessConsole hc;
    // Planets, treasury and research, then a write of the last design, which ends at the 50600th byte.
    hc.keys.Push({kEnter, 'p', kCtrlY, '9', kEnter, kAltS, kEsc, kF2, kDown, kDel, kAltS, kEsc, kF1});
    hc.keys.Push(
        {kDown, kDown, kDown, kDown, kDown, 'e', kCtrlY, '4', '3', '2', '1', kEnter, kEsc, kEsc, 'y'});
    Editor ed(hc.console, SystemFileSystem());
    ed.directory = dir.Path();
    StartUp(ed, "EDGE.GAM", EditorMenu());
    const demo::Bytes after = dir.Read("EDGE.GAM");
    ASSERT_EQ(after.size(), size);
    // Only bytes inside the three regions changed, and each region did change.
    auto changedIn = [&](size_t from, size_t to) {
      return !std::equal(save.begin() + from, save.begin() + to, after.begin() + from);
    };
    EXPECT_TRUE(changedIn(0, 24 * 184));
    EXPECT_TRUE(changedIn(kReservesOffset, kResearchOffset + kResearchRecordSize));
    EXPECT_TRUE(changedIn(kDesignRegionOffset + 5 * kDesignRecordSize, kMinSaveGameSize));
    EXPECT_FALSE(changedIn(24 * 184, kReservesOffset));
    EXPECT_FALSE(
        changedIn(kResearchOffset + kResearchRecordSize, kDesignRegionOffset + 5 * kDesignRecordSize));
    EXPECT_FALSE(changedIn(kMinSaveGameSize, size));
  }
}

// A data file of `length` bytes all equal to `fill`.
demo::Bytes Filled(size_t length, uint8_t fill) { return demo::Bytes(length, fill); }

// Lengths from `from` to `to` one by one.
std::vector<size_t> Around(size_t at, size_t before, size_t after) {
  std::vector<size_t> lengths;
  for (size_t l = at > before ? at - before : 0; l <= at + after; ++l) lengths.push_back(l);
  return lengths;
}

// 0xFF is neither a letter nor a zero byte nor a used technology slot; 'Q' is a letter and no zero byte.
const uint8_t kFills[] = {0xFF, 'Q'};

TEST(OddDataFiles, ConfigurationAtEveryLengthGivesCutNamesOrNone) {
  TempDir dir;
  for (uint8_t fill : kFills) {
    for (size_t length : Around(34, 34, 8 * 20 + 30)) {
      SCOPED_TRACE(std::to_string(fill) + " x " + std::to_string(length));
      dir.Write("CONFIG.QSR", Filled(length, fill));
      GameTables t;
      ReadConfigNames(t, SystemFileSystem(), dir.Path());
      // Records begin at 34, one every 20 bytes; a letter-filled one is its bytes padded with blanks.
      size_t records = length > 34 ? std::min<size_t>((length - 34 + 19) / 20, 8) : 0;
      for (size_t n = 1; n <= 8; ++n) {
        std::string expected(20, '\0');
        if (fill == 'Q' && n <= records) {
          size_t have = std::min<size_t>(20, length - 34 - (n - 1) * 20);
          expected = std::string(have, 'Q') + std::string(20 - have, ' ');
        }
        ASSERT_EQ(t.configNames[n], expected) << "name " << n;
      }
    }
  }
}

TEST(OddDataFiles, StarmapAndResearchAtEveryLengthAroundTheirTextsGiveCutOrEmptyTexts) {
  std::vector<size_t> starmapLengths = Around(232412, 3, 260);
  starmapLengths.push_back(232412 + 5000);
  std::vector<size_t> researchLengths = Around(612, 612, 1800 + 4 + 260);
  int tried = 0;
  TempDir starmapDir, researchDir;
  for (uint8_t fill : kFills) {
    for (size_t length : starmapLengths) {
      SCOPED_TRACE("starmap " + std::to_string(fill) + " x " + std::to_string(length));
      starmapDir.Write("STARMAP.EXE", Filled(length, fill));
      GameTables t;
      LoadGameTexts(t, SystemFileSystem(), starmapDir.Path());
      ++tried;
      // Without a zero byte the first name runs to the end of the file, kept to 255 characters.
      size_t first = length > 232412 ? std::min<size_t>(length - 232412, 255) : 0;
      ASSERT_EQ(t.specialNames[1], std::string(first, static_cast<char>(fill)));
      for (int i = 2; i <= 30; ++i) ASSERT_EQ(t.specialNames[i], "") << i;
      for (int i = 1; i <= 30; ++i) ASSERT_EQ(t.specialTexts[i], "") << i;
      ASSERT_EQ(t.specialNames[0], "No Special");
    }
    for (size_t length : researchLengths) {
      SCOPED_TRACE("research " + std::to_string(fill) + " x " + std::to_string(length));
      researchDir.Write("RESEARCH.LBX", Filled(length, fill));
      GameTables t;
      LoadGameTexts(t, SystemFileSystem(), researchDir.Path());
      ++tried;
      size_t first = length > 2416 ? std::min<size_t>(length - 2416, 255) : 0;
      ASSERT_EQ(t.techNames[1], std::string(first, static_cast<char>(fill)));
      for (int i = 2; i <= 187; ++i) ASSERT_EQ(t.techNames[i], "") << i;
      // Slots lying inside the file are numbered in order; 0xFF marks an unused one.
      int16_t n = 0;
      for (int m = 1; m <= 300; ++m) {
        bool inside = 612 + size_t(m - 1) * 6 < length;
        ASSERT_EQ(t.techIndex[m], fill == 'Q' && inside ? ++n : 0) << "slot " << m;
      }
    }
  }
  std::printf("[ truncation ] %d data file lengths loaded\n", tried);
}

// Not regular files where the game's files are expected: a FIFO must not make the start-up wait for a
// writer, and a saved game that is a FIFO, a directory or a device is refused.
TEST(OddDataFiles, FifosDirectoriesAndDevicesNeitherHangNorLoad) {
  TempDir dir;
  for (const char* name : {"CONFIG.QSR", "STARMAP.EXE", "RESEARCH.LBX", "PIPE.GAM"})
    ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.File("DIR.GAM").c_str(), 0755), 0);

  GameTables t;
  auto loading = std::async(std::launch::async, [&] {
    ReadConfigNames(t, SystemFileSystem(), dir.Path());
    LoadGameTexts(t, SystemFileSystem(), dir.Path());
  });
  if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let each waiting open go on, so the test can end.
    while (loading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      for (const char* name : {"CONFIG.QSR", "STARMAP.EXE", "RESEARCH.LBX"}) {
        int w = ::open(dir.File(name).c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
      }
    }
    FAIL() << "reading a FIFO waited for a writer";
  }
  EXPECT_EQ(t.configNames[1], std::string(20, '\0'));
  EXPECT_EQ(t.specialNames[1], "");
  EXPECT_EQ(t.techNames[1], "");

  const struct {
    std::string path, message;
  } refused[] = {
      {dir.File("PIPE.GAM"), "not a saved game (not a regular file)"},
      {dir.File("DIR.GAM"), "Is a directory"},
      {"/dev/zero", "not a saved game (not a regular file)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    SaveGame game;
    try {
      LoadPlanets(game, SystemFileSystem(), r.path);
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

}  // namespace
