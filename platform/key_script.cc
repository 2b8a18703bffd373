#include "platform/key_script.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/key_names.h"

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  size_t i = 0;
  while (i < text.size()) {
    if (IsAsciiBlank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (text[i] == '"') {
      size_t start = i++;
      std::string literal;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
          literal.push_back(text[i++]);
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          literal.push_back(c);
        }
      }
      if (!closed) {
        script.error = "unterminated text: " + std::string(text.substr(start));
        return script;
      }
      std::string bytes = Utf8ToCp437(literal);
      if (Cp437StringToUtf8(bytes) != literal) {
        script.error = "text with a character the PC character set does not have: " +
                       std::string(text.substr(start, i - start));
        return script;
      }
      for (char c : bytes) script.keys.push_back(static_cast<uint8_t>(c));
      continue;
    }
    size_t start = i;
    while (i < text.size() && !IsAsciiBlank(text[i])) ++i;
    std::string_view token = text.substr(start, i - start);
    auto code = KeyFromName(token);
    if (!code) {
      script.error = "unknown key name: " + std::string(token);
      // One character (of any UTF-8 length) was most likely meant to be typed.
      const auto lead = token.empty() ? 0 : static_cast<unsigned char>(token[0]);
      const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const bool oneCharacter =
          token.size() == length &&
          std::all_of(token.begin() + 1, token.end(), [](char c) { return (c & 0xC0) == 0x80; });
      if (oneCharacter)
        script.error += " (typed characters go in double quotes: \"" + std::string(token) + "\")";
      return script;
    }
    script.keys.push_back(*code);
  }
  return script;
}
