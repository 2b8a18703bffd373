// Compiled terminfo entries from the fuzzer: read within their bytes whatever the counts and offsets
// say, and every key found is an escape sequence.
#include <cstdint>
#include <string_view>

#include "platform/terminfo_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TerminalDescription d =
      ReadCompiledEntry(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const KeyString& k : d.keys) {
    if (k.bytes.size() < 2 || k.bytes[0] != '\x1b') __builtin_trap();
  }
  if (!d.found && (!d.keys.empty() || !d.keypadOn.empty() || d.colours != -1)) __builtin_trap();
  return 0;
}
