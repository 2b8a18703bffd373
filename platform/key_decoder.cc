#include "platform/key_decoder.h"

DecodedKey DecodeKey(std::string_view bytes, bool) { return {DecodedKey::kKey, 1, static_cast<uint8_t>(bytes[0])}; }
std::vector<KeyCode> DecodeKeys(std::string_view) { return {}; }
