// Key scripts from the fuzzer parse or fail with a message, never fault.
#include <cstdint>
#include <string_view>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyScript s = ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!s.error.empty() && s.error.size() > size + 100) __builtin_trap();
  return 0;
}
