#include "platform/key_script.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/key_names.h"

namespace {

// Parses the whole items of `text` into `script`, and returns how much of it they took. Without `atEnd`
// an item the text ends inside (a name, a quoted text, a comment) is left for more text to complete; at
// the end the text ends it. Stops at the first error.
size_t ParseItems(std::string_view text, bool atEnd, KeyScript& script) {
  size_t i = 0;
  while (i < text.size()) {
    if (IsAsciiBlank(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (text[i] == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i == text.size() && !atEnd) return start;
      continue;
    }
    if (text[i] == '"') {
      ++i;
      std::string literal;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
          literal.push_back(text[i++]);
        } else if (c == '\\' && i == text.size() && !atEnd) {
          return start;  // the escape may go on in the next piece
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          literal.push_back(c);
        }
      }
      if (!closed) {
        if (!atEnd) return start;
        script.error = "unterminated text: " + std::string(text.substr(start));
        return i;
      }
      std::string bytes = Utf8ToCp437(literal);
      if (Cp437StringToUtf8(bytes) != literal) {
        script.error = "text with a character the PC character set does not have: " +
                       std::string(text.substr(start, i - start));
        return i;
      }
      for (char c : bytes) script.keys.push_back(static_cast<uint8_t>(c));
      continue;
    }
    while (i < text.size() && !IsAsciiBlank(text[i])) ++i;
    if (i == text.size() && !atEnd) return start;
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
      return i;
    }
    script.keys.push_back(*code);
  }
  return i;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  ParseItems(text, true, script);
  return script;
}

bool KeyScriptReader::Read(std::string_view piece) {
  if (!script_.error.empty()) return false;
  if (inComment_) {
    // A comment longer than a piece is skipped, not kept.
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) return true;
    inComment_ = false;
    piece.remove_prefix(end);
  }
  std::string_view text = piece;
  if (!pending_.empty()) {
    pending_.append(piece);
    text = pending_;
  }
  const size_t taken = ParseItems(text, false, script_);
  std::string rest(text.substr(taken));
  if (script_.error.empty() && !rest.empty() && rest[0] == '#') {
    inComment_ = true;
    rest.clear();
  }
  pending_ = std::move(rest);
  return script_.error.empty();
}

KeyScript KeyScriptReader::Finish() {
  if (script_.error.empty() && !inComment_) ParseItems(pending_, true, script_);
  pending_.clear();
  inComment_ = false;
  return std::move(script_);
}
