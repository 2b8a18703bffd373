/*
 * Edits text in place on the screen and converts between numbers and their text. EditNumber ties
 * the parts together: it lays the number out in a blank field, lets FieldEditor change that text
 * key by key, then reads it back through TextToNumber and RoundToRange. FieldEditor works at the
 * cursor position it finds, so the cursor and colours must be set before the call. The insert flag
 * belongs to the caller and carries over from one edit to the next.
 */
#include "samp04/field_editor.h"

#include <cmath>

#include "platform/ascii.h"
#include "samp04/colours.h"
#include "samp04/number_text.h"
#include "samp04/text_util.h"

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Larger than either base, so any other character ends the digit loop in ReadBased.
  return 99;
}

// &H or &O (or a bare &) numbers: no blanks inside, stop at the first digit outside the base.
double ReadBased(std::string_view text, size_t i) {
  // A bare & means octal: &17 gives 1 * 8 + 7 = 15, while &H1F gives 31. With no fitting digit the
  // result is 0.
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  double value = 0;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) value = value * base + DigitValue(text[i]);
  return value;
}

// Keeps the cursor hidden whenever the editor is left, also by an exception.
struct HideCursorOnExit {
  TextScreen& screen;
  ~HideCursorOnExit() { screen.ShowCursor(false); }
};

}  // namespace

std::string NumberToText(int64_t n) {
  // Negating as unsigned keeps the lowest int64_t value defined, where -n would overflow.
  if (n < 0) return "-" + std::to_string(uint64_t(0) - static_cast<uint64_t>(n));
  return " " + std::to_string(n);
}

double TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsAsciiBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') return ReadBased(text, i + 1);

  // Gather the decimal number without its blanks, then let the library convert it exactly.
  auto skipBlanks = [&] {
    while (i < text.size() && IsAsciiBlank(text[i])) ++i;
  };
  auto isDigit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Sign, digits and exponent are gathered apart: "- 1 2.5 E 2" leaves 12.5 here and 2 in
  // exponent, is converted as 12.5e2 and returns -1250.
  std::string mantissa;
  bool anyDigit = false;
  for (skipBlanks(); isDigit(); ++i, skipBlanks()) {
    mantissa.push_back(text[i]);
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    mantissa.push_back('.');
    for (++i, skipBlanks(); isDigit(); ++i, skipBlanks()) {
      mantissa.push_back(text[i]);
      anyDigit = true;
    }
  }
  // Covers an empty or blank text, a lone sign and a lone point, none of which would convert.
  if (!anyDigit) return 0;

  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    skipBlanks();
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    for (skipBlanks(); isDigit(); ++i, skipBlanks()) {
      // Once exponent reaches 100000 further digits are still consumed but no longer added, so a
      // long run of them can't overflow it.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }

  mantissa += 'e';
  mantissa += std::to_string(exponent);
  // Well formed by now, so it always reads; only its size can be out of double's range.
  const double value = DecimalTextToNumber(mantissa).value_or(0);
  return negative ? -value : value;
}

int64_t RoundToRange(double value, int64_t lo, int64_t hi) {
  if (std::isnan(value)) value = 0;
  double whole = std::floor(value);
  double fraction = value - whole;
  // floor leaves a fraction from 0 up to 1 for negative values too. A half moves up only from an
  // odd whole: 2.5 stays 2, 3.5 becomes 4, and -2.5, with whole -3, becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::floor(whole / 2) != whole / 2)) whole += 1;
  // Comparing as double before the cast keeps the cast in range; infinities also end at lo or hi
  // here.
  if (whole <= static_cast<double>(lo)) return lo;
  if (whole >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(whole);
}

// Each pass reprints the whole text and waits for one key. Every change keeps the length, so a
// reprint always covers the same cells. Up, Down and Enter leave the loop, and all three keep the
// edited text.
void FieldEditor(Console& console, std::string& text, int& editExit, bool& insertMode) {
  TextScreen& screen = console.Text();
  HideCursorOnExit hide{screen};
  const int row = screen.CursorRow();
  const int col = screen.CursorCol();
  const int length = static_cast<int>(text.size());
  const std::string saved = text;
  // Cursor offset in the text, from 0 to length. It equals length when it stands behind the last
  // cell, where typing only beeps.
  int k = 0;
  auto isSpaceAt = [&](int at) { return at < length && text[static_cast<size_t>(at)] == ' '; };
  auto at = [](int offset) { return static_cast<size_t>(offset); };

  for (;;) {
    screen.ShowCursor(false);
    screen.Locate(row, col);
    screen.Print(text);
    screen.Locate(row, col + k, true, insertMode ? 1 : 6, 7);

    KeyCode key = console.WaitTextKey();
    switch (key) {
      case kIns:
        insertMode = !insertMode;
        break;
      case kBackspace:
        if (k > 0) {
          text.erase(at(k - 1), 1);
          text.push_back(' ');
          --k;
        }
        break;
      case kDel:
        if (k < length) {
          // The blank added at the end makes up for the erased character and keeps the length.
          text.erase(at(k), 1);
          text.push_back(' ');
        }
        break;
      case kUp:
        editExit = kEditExitUp;
        return;
      case kDown:
        editExit = kEditExitDown;
        return;
      case kEnter:
        editExit = kEditExitEnter;
        return;
      case kLeft:
        if (k > 0) --k;
        break;
      case kRight:
        if (k < length - 1) ++k;
        break;
      case kHome:
        k = 0;
        break;
      case kEnd: {
        // The explicit length 2 is needed to include the NUL, which would otherwise end the
        // literal.
        size_t last = text.find_last_not_of(std::string_view(" \0", 2));
        k = last == std::string::npos ? length : static_cast<int>(last) + 1;
        break;
      }
      case kCtrlEnd:
        k = length > 0 ? length - 1 : 0;
        break;
      case kCtrlRight:
        while (k < length - 1 && !isSpaceAt(k)) ++k;
        while (k < length - 1 && isSpaceAt(k)) ++k;
        break;
      case kCtrlLeft:
        // Behind the text counts as a word character, so from k = L the word before is reached.
        while (k > 0 && !isSpaceAt(k)) --k;
        while (k > 0 && isSpaceAt(k)) --k;
        while (k > 0 && !isSpaceAt(k)) --k;
        // The last loop stops on the blank before the word, so step back onto its first letter. In
        // "ab cd ef" from offset 7 the loops reach 5, 4 and 2, and this gives 3.
        if (k > 0) ++k;
        break;
      case kCtrlY:
        text.assign(at(length), ' ');
        k = 0;
        break;
      case kCtrlPgDn:
        // Removes everything from offset k - 1 on and puts in as many blanks: with length 5 and k
        // = 3, offsets 2 to 4 are cleared.
        if (k > 0) text.replace(at(k - 1), std::string::npos, at(length - k + 1), ' ');
        break;
      case kEsc:
        // Restores the text as it was on entry and goes on editing; the caller's insert flag is
        // cleared as well.
        text = saved;
        k = 0;
        insertMode = false;
        break;
      case kCtrlQ:
        break;
      default:
        if (key >= 32 && key <= 255) {
          char ch = static_cast<char>(key);
          if (insertMode) {
            if (k < length) {
              // The insert makes the text one longer and the resize drops its last character: 9
              // typed at the start of "123" gives "912".
              text.insert(at(k), 1, ch);
              text.resize(at(length));
            }
          } else if (k < length) {
            text[at(k)] = ch;
          }
          if (k < length) {
            ++k;
          } else {
            ErrorBeep(console);
          }
        } else {
          ErrorBeep(console);
        }
        break;
    }
  }
}

int64_t EditNumber(Console& console, bool& insertMode, int64_t value, const NumberField& field) {
  TextScreen& screen = console.Text();
  std::string digits = TrimText(NumberToText(value));
  size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
  if (digits.size() > width) {
    if (field.widen) {
      width = digits.size();
    } else {
      digits.resize(width);
    }
  }
  std::string text(width, ' ');
  // The digits fit the width by now, so the unsigned subtraction can't wrap. 42 right-aligned in
  // width 5 starts at offset 3.
  size_t start = field.align == Align::kRight ? width - digits.size() : 0;
  text.replace(start, digits.size(), digits);

  // Must come before FieldEditor, which takes its row and column from the cursor.
  screen.Locate(field.row, field.col);
  HighlightColours(screen);
  int editExit = kEditExitEnter;
  FieldEditor(console, text, editExit, insertMode);
  NormalColours(screen);
  // A field left blank reads as 0 and is then clamped, so with lo = 1 it returns 1.
  return RoundToRange(TextToNumber(text), field.lo, field.hi);
}
