// Key scripts from the fuzzer parse or fail with a message, never fault; read in pieces (of a size the
// first byte picks) they give what they give whole.
#include <cstdint>
#include <string_view>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript s = ParseKeyScript(text);
  if (!s.error.empty() && s.error.size() > size + 100) __builtin_trap();
  const size_t piece = size ? 1 + data[0] % 16 : 1;
  KeyScriptReader reader;
  for (size_t at = 0; at < size; at += piece)
    if (!reader.Read(text.substr(at, piece))) break;
  const KeyScript read = reader.Finish();
  if (read.keys != s.keys || read.error != s.error) __builtin_trap();
  return 0;
}
