#include "samp04/field_template.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace {

using Piece = FieldTemplate::Piece;

bool IsField(const Piece& p) { return p.kind != Piece::Kind::kLiteral; }

// The cells a field takes when its value fits: its positions, and a number's sign position after them.
size_t FieldCells(const Piece& p) {
  return size_t(p.width + (p.kind == Piece::Kind::kNumber && p.trailingSign));
}

// A line is made in a buffer here and handed on a buffer at a time: appended to a string, or printed.
class LineOut {
 public:
  using Sink = void (*)(void* to, const char* bytes, size_t n);
  LineOut(Sink sink, void* to) : sink_(sink), to_(to) {}
  LineOut(const LineOut&) = delete;
  LineOut& operator=(const LineOut&) = delete;
  void Put(const char* bytes, size_t n) {
    if (used_ + n > sizeof buffer_) {
      Flush();
      if (n > sizeof buffer_) return sink_(to_, bytes, n);
    }
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
  }
  void Put(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Fill(size_t n, char c) {
    while (n > 0) {
      if (used_ == sizeof buffer_) Flush();
      const size_t k = std::min(n, sizeof buffer_ - used_);
      std::memset(buffer_ + used_, c, k);
      used_ += k;
      n -= k;
    }
  }
  void Flush() {
    if (used_ > 0) sink_(to_, buffer_, used_);
    used_ = 0;
  }

 private:
  Sink sink_;
  void* to_;
  char buffer_[128];
  size_t used_ = 0;
};

// Too wide even for the "%" marker: m significant digits and a power of ten.
std::string Scientific(const std::string& digits, const Piece& field, bool leadingMinus) {
  int p = field.width;
  int m = field.trailingSign ? p : p - 1;
  if (m < 1) m = 1;
  std::string rounded = digits;
  if (static_cast<int>(rounded.size()) > m) {
    bool up = rounded[static_cast<size_t>(m)] >= '5';
    std::string kept = rounded.substr(0, static_cast<size_t>(m));
    size_t dropped = rounded.size() - kept.size();
    if (up) {
      int i = m - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<size_t>(i)];
      } else {
        kept.insert(kept.begin(), '1');
      }
    }
    rounded = kept + std::string(dropped, '0');
  }
  int e = static_cast<int>(rounded.size()) - m;
  std::string mantissa = rounded.substr(0, static_cast<size_t>(m));
  mantissa.resize(static_cast<size_t>(m), '0');

  std::string out = "%";
  int w = m + (leadingMinus ? 1 : 0);
  out += w <= p ? std::string(static_cast<size_t>(p - w), ' ') : std::string("%");
  if (leadingMinus) out += '-';
  out += mantissa;
  out += 'E';
  out += e < 0 ? '-' : '+';
  int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

// A number as a field shows it: its digits, with separators where the field has them, and a leading minus
// unless the field has a sign position after it.
class ShownNumber {
 public:
  ShownNumber(int64_t v, const Piece& field) : separators_(field.separators) {
    const uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    count_ = static_cast<int>(std::to_chars(digits_, digits_ + sizeof digits_, magnitude).ptr - digits_);
    leadingMinus_ = v < 0 && !field.trailingSign;
    width_ = count_ + (separators_ ? (count_ - 1) / 3 : 0) + (leadingMinus_ ? 1 : 0);
  }
  // The positions it takes.
  int Width() const { return width_; }
  // Writes its Width() bytes at `to`; returns their end.
  char* Put(char* to) const {
    if (leadingMinus_) *to++ = '-';
    for (int i = 0; i < count_; ++i) {
      if (separators_ && i > 0 && (count_ - i) % 3 == 0) *to++ = ',';
      *to++ = digits_[i];
    }
    return to;
  }
  std::string Digits() const { return std::string(digits_, static_cast<size_t>(count_)); }
  bool LeadingMinus() const { return leadingMinus_; }

 private:
  char digits_[24];
  int count_;
  bool separators_, leadingMinus_;
  int width_;
};

void AppendNumber(LineOut& out, int64_t v, const Piece& field) {
  const ShownNumber number(v, field);
  const int p = field.width;
  if (number.Width() > p + 4) {
    const std::string scientific = Scientific(number.Digits(), field, number.LeadingMinus());
    out.Put(scientific.data(), scientific.size());
  } else {
    // Right-aligned in the positions, or marked "%" when up to four positions too wide.
    if (number.Width() <= p) {
      out.Fill(static_cast<size_t>(p - number.Width()), ' ');
    } else {
      out.Put('%');
    }
    char text[32];
    out.Put(text, static_cast<size_t>(number.Put(text) - text));
  }
  if (field.trailingSign) out.Put(v < 0 ? '-' : ' ');
}

void AppendText(LineOut& out, std::string_view s, size_t w) {
  out.Put(s.data(), std::min(s.size(), w));
  if (s.size() < w) out.Fill(w - s.size(), ' ');
}

// The value's text, for a value that is not a number.
std::string_view TextOf(const FieldValue& value) {
  if (const std::string_view* view = std::get_if<std::string_view>(&value.value)) return *view;
  return std::get<std::string>(value.value);
}

void AppendValue(LineOut& out, const FieldValue& value, const Piece& field) {
  const int64_t* number = std::get_if<int64_t>(&value.value);
  if (field.kind == Piece::Kind::kNumber) {
    if (number) return AppendNumber(out, *number, field);
    // Never paired so by the program: keep the text within the field's positions.
    return AppendText(out, TextOf(value), FieldCells(field));
  }
  if (!number) return AppendText(out, TextOf(value), FieldCells(field));
  AppendText(out, std::to_string(*number), FieldCells(field));
}

}  // namespace

FieldTemplate::FieldTemplate(std::string_view text) {
  auto literal = [this](char ch) {
    if (pieces_.empty() || pieces_.back().kind != Piece::Kind::kLiteral) {
      pieces_.push_back(Piece{Piece::Kind::kLiteral, "", 0, false, false});
    }
    pieces_.back().literal.push_back(ch);
  };
  size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == '_' && i + 1 < text.size()) {
      literal(text[i + 1]);
      i += 2;
    } else if (ch == '#') {
      Piece field{Piece::Kind::kNumber, "", 0, false, false};
      while (i < text.size() && (text[i] == '#' || text[i] == ',')) {
        if (text[i] == ',') field.separators = true;
        ++field.width;
        ++i;
      }
      if (i < text.size() && text[i] == '-') {
        field.trailingSign = true;
        ++i;
      }
      pieces_.push_back(field);
    } else if (ch == '\\') {
      size_t j = i + 1;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j < text.size() && text[j] == '\\') {
        pieces_.push_back(Piece{Piece::Kind::kText, "", static_cast<int>(j - i + 1), false, false});
        i = j + 1;
      } else {
        literal(ch);
        ++i;
      }
    } else {
      literal(ch);
      ++i;
    }
  }
  for (size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& piece = pieces_[k];
    if (piece.kind == Piece::Kind::kLiteral) {
      blankLine_ += piece.literal;
      continue;
    }
    slots_.push_back({k, blankLine_.size()});
    blankLine_.append(FieldCells(piece), ' ');
  }
}

std::string FieldTemplate::Format(std::span<const FieldValue> values) const {
  std::string out;
  AppendTo(out, values);
  return out;
}

namespace {

// A value written over its field's blanks in a laid-out line, as AppendValue would make it; false for a
// number too wide for its positions (it takes more than the field then).
bool WriteInPlace(char* at, const FieldValue& value, const Piece& field) {
  const int64_t* number = std::get_if<int64_t>(&value.value);
  if (field.kind == Piece::Kind::kNumber && number) {
    const ShownNumber shown(*number, field);
    if (shown.Width() > field.width) return false;
    char* to = shown.Put(at + (field.width - shown.Width()));
    if (field.trailingSign && *number < 0) *to = '-';
    return true;
  }
  // A text takes its field's positions, cut there or ending in the line's blanks.
  const size_t width = FieldCells(field);
  std::string numberText;
  std::string_view text;
  if (number) {
    numberText = std::to_string(*number);
    text = numberText;
  } else {
    text = TextOf(value);
  }
  std::memcpy(at, text.data(), std::min(text.size(), width));
  return true;
}

// Lines laid out in place up to this length.
constexpr size_t kLaidOutLine = 160;

}  // namespace

template <class Out>
void FieldTemplate::Compose(Out& out, std::span<const FieldValue> values) const {
  // A value for every field: the blank line with the values written in, unless a number is too wide.
  if (!slots_.empty() && values.size() == slots_.size() && blankLine_.size() <= kLaidOutLine) {
    char line[kLaidOutLine];
    std::memcpy(line, blankLine_.data(), blankLine_.size());
    bool fits = true;
    for (size_t f = 0; f < slots_.size() && fits; ++f)
      fits = WriteInPlace(line + slots_[f].at, values[f], pieces_[slots_[f].piece]);
    if (fits) return out.Put(line, blankLine_.size());
  }
  size_t firstField = 0;
  while (firstField < pieces_.size() && !IsField(pieces_[firstField])) ++firstField;
  auto writeLiteralsFrom = [&](size_t i) {
    for (; i < pieces_.size() && !IsField(pieces_[i]); ++i)
      out.Put(pieces_[i].literal.data(), pieces_[i].literal.size());
    return i;
  };
  writeLiteralsFrom(0);
  if (firstField == pieces_.size()) return;  // no field takes a value

  size_t next = firstField;
  for (const FieldValue& value : values) {
    if (next == pieces_.size()) next = writeLiteralsFrom(0);
    AppendValue(out, value, pieces_[next]);
    next = writeLiteralsFrom(next + 1);
  }
}

void FieldTemplate::AppendTo(std::string& to, std::span<const FieldValue> values) const {
  LineOut out(
      [](void* text, const char* bytes, size_t n) { static_cast<std::string*>(text)->append(bytes, n); },
      &to);
  Compose(out, values);
  out.Flush();
}

void WriteFields(TextScreen& screen, const FieldTemplate& tmpl, std::span<const FieldValue> values,
                 bool lineEnd) {
  // Printed a buffer at a time: the same cells as the whole text printed at once, without making it.
  LineOut out([](void* to, const char* bytes,
                 size_t n) { static_cast<TextScreen*>(to)->Print(std::string_view(bytes, n)); },
              &screen);
  tmpl.Compose(out, values);
  out.Flush();
  if (lineEnd) screen.LineEnd();
}
