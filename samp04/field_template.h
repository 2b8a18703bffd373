#pragma once
// Field templates: a line of text whose "#"/"," runs take numbers and whose "\  \" runs take texts.
// A template is parsed once and reused.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text_screen.h"

// A CP437 text for a field that is not copied: it must outlive the values' use, as a table's entry or a
// local of the line being written does.
struct FieldText {
  std::string_view text;
};

// One value for a field: a number (16- or 32-bit, held as 64-bit) or a CP437 text.
struct FieldValue {
  FieldValue(int v) : value(static_cast<int64_t>(v)) {}
  FieldValue(long v) : value(static_cast<int64_t>(v)) {}
  FieldValue(long long v) : value(static_cast<int64_t>(v)) {}
  FieldValue(std::string v) : value(std::move(v)) {}
  FieldValue(std::string_view v) : value(std::string(v)) {}
  FieldValue(const char* v) : value(std::string(v)) {}
  FieldValue(FieldText v) : value(v.text) {}
  std::variant<int64_t, std::string, std::string_view> value;
};

class FieldTemplate {
 public:
  explicit FieldTemplate(std::string_view text);

  // The text that WriteFields would write for these values (no line end).
  std::string Format(std::span<const FieldValue> values) const;
  std::string Format(std::initializer_list<FieldValue> values) const {
    return Format(std::span<const FieldValue>(values.begin(), values.size()));
  }
  // The same text appended to `out`.
  void AppendTo(std::string& out, std::span<const FieldValue> values) const;

  struct Piece {
    enum class Kind { kLiteral, kNumber, kText } kind;
    std::string literal;        // kLiteral
    int width = 0;              // kNumber: positions P; kText: total width
    bool separators = false;    // kNumber
    bool trailingSign = false;  // kNumber
  };
  const std::vector<Piece>& Pieces() const { return pieces_; }
  // The cells its line takes when every value fits its place.
  int Width() const { return static_cast<int>(blankLine_.size()); }

 private:
  friend void WriteFields(TextScreen& screen, const FieldTemplate& tmpl, std::span<const FieldValue> values,
                          bool lineEnd);
  // The text for the values, put to `out` a piece at a time.
  template <class Out>
  void Compose(Out& out, std::span<const FieldValue> values) const;

  std::vector<Piece> pieces_;
  // The whole line with every field blank, and each field's piece and where it starts in the line: a value
  // for every field, each fitting its positions, is written into a copy of it.
  struct Slot {
    size_t piece, at;
  };
  std::string blankLine_;
  std::vector<Slot> slots_;
};

// Writes the formatted values at the cursor in the current colours, then ends the line if asked.
void WriteFields(TextScreen& screen, const FieldTemplate& tmpl, std::span<const FieldValue> values,
                 bool lineEnd = false);
inline void WriteFields(TextScreen& screen, const FieldTemplate& tmpl,
                        std::initializer_list<FieldValue> values, bool lineEnd = false) {
  WriteFields(screen, tmpl, std::span<const FieldValue>(values.begin(), values.size()), lineEnd);
}
