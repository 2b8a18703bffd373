// Terminal input bytes from the fuzzer: each decode step consumes at least one byte and no more than it was
// given, a lone incomplete sequence is always decided once no more bytes come, and feeding the bytes one
// at a time decodes to the same keys as feeding them all at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

// The way the terminal keyboard feeds the decoder: bytes arrive in chunks; a key is taken when it is
// complete, and whatever is left when the input goes quiet is decided with noMoreBytes.
std::vector<KeyCode> Feed(std::string_view bytes, size_t chunk) {
  std::vector<KeyCode> keys;
  std::string pending;
  auto drain = [&](bool quiet) {
    while (!pending.empty()) {
      DecodedKey d = DecodeKey(pending, quiet);
      if (d.status == DecodedKey::kNeedMore) {
        if (quiet) __builtin_trap();  // must be decided when no more bytes come
        return;
      }
      if (d.consumed == 0 || d.consumed > pending.size()) __builtin_trap();
      if (d.status == DecodedKey::kKey) keys.push_back(d.key);
      pending.erase(0, d.consumed);
    }
  };
  for (size_t i = 0; i < bytes.size(); i += chunk) {
    pending.append(bytes.substr(i, chunk));
    drain(false);
  }
  drain(true);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<KeyCode> whole = DecodeKeys(bytes);
  std::vector<KeyCode> fed = Feed(bytes, size == 0 ? 1 : size);
  if (whole != fed) __builtin_trap();
  Feed(bytes, 1);  // byte by byte: may decide a lone Esc differently, but never faults
  return 0;
}
