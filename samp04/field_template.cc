#include "samp04/field_template.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace {

using Piece = FieldTemplate::Piece;

bool IsField(const Piece& p) { return p.kind != Piece::Kind::kLiteral; }

// A line is made in a buffer here and appended to its string a buffer at a time.
class LineOut {
 public:
  explicit LineOut(std::string& out) : out_(out) {}
  LineOut(const LineOut&) = delete;
  LineOut& operator=(const LineOut&) = delete;
  void Put(const char* bytes, size_t n) {
    if (used_ + n > sizeof buffer_) {
      Flush();
      if (n > sizeof buffer_) return void(out_.append(bytes, n));
    }
    std::memcpy(buffer_ + used_, bytes, n);
    used_ += n;
  }
  void Put(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Fill(size_t n, char c) {
    for (; n > 0; --n) Put(c);
  }
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  std::string& out_;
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

void AppendNumber(LineOut& out, int64_t v, const Piece& field) {
  const uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char digits[24];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const bool leadingMinus = v < 0 && !field.trailingSign;
  const int shown = count + (field.separators ? (count - 1) / 3 : 0);
  const int n = shown + (leadingMinus ? 1 : 0);
  const int p = field.width;
  // Made in place and appended in one go: the field's positions, the "%" marker and four digits more
  // fit, with room to spare for separators and signs.
  if (n <= p + 4 && p <= 64) {
    char text[96];
    size_t at = 0;
    if (n <= p) {
      std::memset(text, ' ', static_cast<size_t>(p - n));
      at = static_cast<size_t>(p - n);
    } else {
      text[at++] = '%';
    }
    if (leadingMinus) text[at++] = '-';
    for (int i = 0; i < count; ++i) {
      if (field.separators && i > 0 && (count - i) % 3 == 0) text[at++] = ',';
      text[at++] = digits[i];
    }
    if (field.trailingSign) text[at++] = v < 0 ? '-' : ' ';
    out.Put(text, at);
    return;
  }
  auto appendDigits = [&] {
    for (int i = 0; i < count; ++i) {
      if (field.separators && i > 0 && (count - i) % 3 == 0) out.Put(',');
      out.Put(digits[i]);
    }
  };
  if (n <= p) {
    out.Fill(static_cast<size_t>(p - n), ' ');
    if (leadingMinus) out.Put('-');
    appendDigits();
  } else if (n <= p + 4) {
    out.Put('%');
    if (leadingMinus) out.Put('-');
    appendDigits();
  } else {
    const std::string scientific =
        Scientific(std::string(digits, static_cast<size_t>(count)), field, leadingMinus);
    out.Put(scientific.data(), scientific.size());
  }
  if (field.trailingSign) out.Put(v < 0 ? '-' : ' ');
}

void AppendText(LineOut& out, const std::string& s, int width) {
  const size_t w = static_cast<size_t>(width);
  out.Put(s.data(), std::min(s.size(), w));
  if (s.size() < w) out.Fill(w - s.size(), ' ');
}

void AppendValue(LineOut& out, const FieldValue& value, const Piece& field) {
  if (field.kind == Piece::Kind::kNumber) {
    if (const int64_t* n = std::get_if<int64_t>(&value.value)) return AppendNumber(out, *n, field);
    // Never paired so by the program: keep the text within the field's positions.
    return AppendText(out, std::get<std::string>(value.value), field.width + (field.trailingSign ? 1 : 0));
  }
  if (const std::string* s = std::get_if<std::string>(&value.value)) return AppendText(out, *s, field.width);
  AppendText(out, std::to_string(std::get<int64_t>(value.value)), field.width);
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
}

std::string FieldTemplate::Format(std::span<const FieldValue> values) const {
  std::string out;
  AppendTo(out, values);
  return out;
}

void FieldTemplate::AppendTo(std::string& to, std::span<const FieldValue> values) const {
  LineOut out(to);
  size_t firstField = 0;
  while (firstField < pieces_.size() && !IsField(pieces_[firstField])) ++firstField;
  auto writeLiteralsFrom = [&](size_t i) {
    for (; i < pieces_.size() && !IsField(pieces_[i]); ++i)
      out.Put(pieces_[i].literal.data(), pieces_[i].literal.size());
    return i;
  };
  writeLiteralsFrom(0);
  if (firstField == pieces_.size()) return out.Flush();  // no field takes a value

  size_t next = firstField;
  for (const FieldValue& value : values) {
    if (next == pieces_.size()) next = writeLiteralsFrom(0);
    AppendValue(out, value, pieces_[next]);
    next = writeLiteralsFrom(next + 1);
  }
  out.Flush();
}

void WriteFields(TextScreen& screen, const FieldTemplate& tmpl, std::span<const FieldValue> values,
                 bool lineEnd) {
  screen.Print(tmpl.Format(values), lineEnd);
}
