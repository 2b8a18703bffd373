#include "edqsr/planets/planet_details.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "edqsr/planets/planet_record.h"
#include "qsr_b_01/planet_key_help.h"
#include "samp04/colours.h"
#include "samp04/field_template.h"
#include "samp04/text_util.h"

namespace {

namespace f = planet_field;

constexpr std::string_view kShareLabels[5] = {"    Ship \xAF ", " Defense \xAF ", "Industry \xAF ",
                                              "  Planet \xAF ", " Science \xAF "};
constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No ";
constexpr std::string_view kUnknownName = "*unknown*";  // a value outside its table

constexpr int kPanelWidth = 56;
constexpr char kBar = '\xB3';  // │
constexpr char kDot = '\xFA';  // ·
// A rule as long as the panel is wide.
constexpr char kRules[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4";
static_assert(sizeof kRules - 1 == kPanelWidth);

// The bytes of the known fields, by colour.
struct MaskRange {
  int first, last, fg, bg;
};
constexpr MaskRange kMaskRanges[] = {
    {0, 11, 14, 3},  {12, 15, 14, 1}, {26, 31, 14, 1},   {54, 55, 14, 1}, {58, 59, 14, 1},
    {62, 67, 14, 1}, {80, 89, 14, 1}, {92, 95, 14, 1},   {32, 41, 11, 1}, {56, 57, 3, 1},
    {60, 61, 3, 1},  {90, 91, 3, 1},  {114, 145, 12, 1},
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr char ShownChar(uint8_t b) {
  if (b == 0) return ' ';
  if (b == 7 || (b >= 9 && b <= 13) || (b >= 26 && b <= 31) || b == 255) return kDot;
  return static_cast<char>(b);
}

// A byte in the raw view: its two hexadecimal cells (dots for a zero) and its character.
struct ByteCells {
  char hex[2];
  char shown;
};
constexpr std::array<ByteCells, 256> kByteCells = [] {
  std::array<ByteCells, 256> cells{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    cells[byte] = {{b == 0 ? kDot : kHexDigits[b >> 4], b == 0 ? kDot : kHexDigits[b & 15]}, ShownChar(byte)};
  }
  return cells;
}();

int HexColumn(int k) { return 6 + 2 * (k - 1) + (k >= 9 ? 1 : 0); }
int CharColumn(int k) { return 40 + k - 1; }

std::string_view TableName(const std::vector<std::string>& table, int value) {
  if (value < 0 || value >= static_cast<int>(table.size())) return kUnknownName;
  return table[static_cast<size_t>(value)];
}

// The name's bytes in the record: the first 11, cut before the first NUL byte.
std::string_view NameIn(const PlanetRecord& r) {
  const char* name = reinterpret_cast<const char*>(r.data()) + planet_field::kNameOffset;
  return std::string_view(name, std::find(name, name + 11, '\0') - name);
}

// A word as HexWordText shows it, made in place.
class HexWord {
 public:
  explicit HexWord(int value) {
    unsigned v = static_cast<uint16_t>(value);
    do {
      digits_[--first_] = kHexDigits[v & 15];
      v >>= 4;
    } while (v != 0);
  }
  std::string_view Text() const { return std::string_view(digits_ + first_, sizeof digits_ - first_); }

 private:
  char digits_[4];
  size_t first_ = sizeof digits_;
};

// A line of the panel made in place, laid out as a field template would lay it out: a number right-aligned
// in its positions (a leading minus taking one, or a trailing sign position), marked with "%" when up to
// four positions too wide, in the scientific form beyond; a text cut or padded to its width.
class Line {
 public:
  Line& Put(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
    width_ += static_cast<int>(text.size());
    return *this;
  }
  Line& Number(int64_t v, int positions, bool separators = false, bool trailingSign = false) {
    const uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char digits[24];
    char* first = std::end(digits);
    uint64_t m = magnitude;
    do {
      *--first = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    const int count = static_cast<int>(std::end(digits) - first);
    const bool leadingMinus = v < 0 && !trailingSign;
    const int n = count + (separators ? (count - 1) / 3 : 0) + (leadingMinus ? 1 : 0);
    width_ += positions + (trailingSign ? 1 : 0);
    if (n > positions + 4) return Scientific(v, positions, separators, trailingSign);
    char* out = bytes_ + size_;
    if (n <= positions) {
      out = std::fill_n(out, positions - n, ' ');
    } else {
      *out++ = '%';
    }
    if (leadingMinus) *out++ = '-';
    for (int i = 0; i < count; ++i) {
      if (separators && i > 0 && (count - i) % 3 == 0) *out++ = ',';
      *out++ = first[i];
    }
    if (trailingSign) *out++ = v < 0 ? '-' : ' ';
    size_ = static_cast<size_t>(out - bytes_);
    return *this;
  }
  Line& Text(std::string_view text, int width) {
    const size_t w = static_cast<size_t>(width);
    const size_t n = std::min(text.size(), w);
    std::memcpy(bytes_ + size_, text.data(), n);
    std::fill_n(bytes_ + size_ + n, w - n, ' ');
    size_ += w;
    width_ += width;
    return *this;
  }
  std::string_view View() const { return std::string_view(bytes_, size_); }
  // The cells the line takes when every value fits its place.
  int Width() const { return width_; }

 private:
  // Far too wide a number, as rare as it is long: the template's own form.
  Line& Scientific(int64_t v, int positions, bool separators, bool trailingSign) {
    std::string field(static_cast<size_t>(positions), '#');
    if (separators) field.back() = ',';
    if (trailingSign) field += '-';
    const std::string text = FieldTemplate(field).Format({v});
    std::memcpy(bytes_ + size_, text.data(), std::min(text.size(), sizeof bytes_ - size_));
    size_ = std::min(size_ + text.size(), sizeof bytes_);
    return *this;
  }

  char bytes_[160];
  size_t size_ = 0;
  int width_ = 0;
};

// Writes a line of the panel; a line longer than its layout is noted for the next draw to blank.
void WriteAt(TextScreen& screen, PlanetList& list, int row, int col, const Line& line) {
  const std::string_view text = line.View();
  const int width = line.Width();
  const int end = std::min<int>(col + static_cast<int>(text.size()) - 1, TextScreen::kCols);
  if (static_cast<int>(text.size()) > width && col + width <= end)
    list.panelOverflow.push_back({row, col + width, end});
  screen.Locate(row, col);
  screen.Print(text);
}

}  // namespace

void DumpRecordBytes(TextScreen& screen, std::span<const uint8_t> bytes) {
  NormalColours(screen);
  const size_t lines = (bytes.size() + 15) / 16;
  // "nnn│ hh hh ... hh hh│cccccccccccccccc│": 3 + 1 + 1 + 33 + 1 + 16 + 1 bytes.
  char line[56];
  for (size_t j = 0; j < lines; ++j) {
    const size_t number = 16 * j + 1;
    line[0] = number >= 100 ? char('0' + number / 100) : ' ';
    line[1] = number >= 10 ? char('0' + number / 10 % 10) : ' ';
    line[2] = char('0' + number % 10);
    line[3] = kBar;
    line[4] = ' ';
    char* hex = line + 5;
    char* chars = line + 39;
    for (size_t k = 0; k < 16; ++k) {
      if (k == 8) *hex++ = ' ';
      const size_t at = 16 * j + k;
      if (at >= bytes.size()) {
        *hex++ = ' ';
        *hex++ = ' ';
        *chars++ = ' ';
        continue;
      }
      const ByteCells& cells = kByteCells[bytes[at]];
      *hex++ = cells.hex[0];
      *hex++ = cells.hex[1];
      *chars++ = cells.shown;
    }
    line[38] = kBar;
    line[55] = kBar;
    screen.PrintLine(std::string_view(line, sizeof line));
  }
}

void OverlayKnownBytes(TextScreen& screen, std::span<const uint8_t> bytes) {
  int row = 0, col = 0;
  for (const MaskRange& r : kMaskRanges) {
    screen.Color(r.fg, r.bg);
    const Cell pen = screen.ColourCell(' ');
    for (int b = r.first; b <= r.last && b < static_cast<int>(bytes.size()); ++b) {
      row = 2 + b / 16;
      const int k = b % 16 + 1;
      const uint8_t value = bytes[static_cast<size_t>(b)];
      // The cells of one row, written through one reference (which counts as one change of the screen).
      Cell* cells = &screen.At(row, 1);
      Cell c = pen;
      c.ch = static_cast<uint8_t>(value == 0 ? ' ' : kHexDigits[value >> 4]);
      cells[HexColumn(k) - 1] = c;
      c.ch = static_cast<uint8_t>(value == 0 ? '0' : kHexDigits[value & 15]);
      cells[HexColumn(k)] = c;
      col = CharColumn(k);
      c.ch = static_cast<uint8_t>(ShownChar(value));
      cells[col - 1] = c;
    }
  }
  // Where writing the last character would have left the write position.
  if (row != 0) screen.Locate(row, col + 1);
  NormalColours(screen);
}

void ShowPlanetDetails(Editor& ed, PlanetList& list) {
  TextScreen& screen = ed.Screen();
  NormalColours(screen);
  if (list.Empty()) {
    ShowPlanetKeyHelp(screen);
    return;
  }
  const Cell blank = screen.ColourCell(' ');
  for (const PlanetList::Overflow& o : list.panelOverflow)
    for (int col = o.first; col <= o.last; ++col) screen.At(o.row, col) = blank;
  list.panelOverflow.clear();

  const int p = list.planetOrder[list.cur];
  const PlanetRecord& r = ed.save.planets[p];
  const PlanetRecord& loaded = ed.save.loadedPlanets[p];
  auto get = [&](Field field) -> int { return GetPlanetField(r, field); };

  screen.Locate(1, 1);
  screen.PrintLine(Line()
                       .Put("[")
                       .Number(p, 3)
                       .Put("/")
                       .Number(0, 3)
                       .Put("] {")
                       .Number(ed.save.lastRecordPosition, 7, true)
                       .Put("} ")
                       .Text(NameIn(r), 12)
                       .View());
  screen.Locate(1, 34);
  SetOwnerColours(screen, list, get(f::kOwner));
  screen.PrintLine(Line()
                       .Put("Owner=[")
                       .Number(get(f::kOwner), 6, true, true)
                       .Put("]{")
                       .Text(HexWord(get(f::kOwner)).Text(), 4)
                       .Put("}")
                       .View());

  NormalColours(screen);
  if (ed.showRawBytes) {
    screen.Locate(2, 1);
    DumpRecordBytes(screen, loaded);
    screen.Locate(14, 1);
    screen.Print(std::string_view(kRules, kPanelWidth));
  } else {
    ShowPlanetKeyHelp(screen);
  }

  screen.Color(10, 1);
  WriteAt(screen, list, 15, 1,
          Line()
              .Put("  Max Pops=")
              .Number(get(f::kMaxPop1), 3)
              .Put("/")
              .Number(get(f::kMaxPop2), 3)
              .Put("/")
              .Number(get(f::kMaxPop3), 3));
  NormalColours(screen);
  WriteAt(screen, list, 16, 1, Line().Put("Actual Pop=").Number(get(f::kActualPop), 7, true));
  WriteAt(screen, list, 18, 22, Line().Put("       Shield=").Number(get(f::kShield), 6, true));
  WriteAt(screen, list, 19, 22, Line().Put("Missile Bases=").Number(get(f::kMissileBases), 6, true));
  WriteAt(screen, list, 20, 22,
          Line()
              .Put("   Production=")
              .Number(get(f::kProduction), 7, true, true)
              .Put("(")
              .Number(get(f::kProduction2), 7, true)
              .Put(")"));
  WriteAt(screen, list, 21, 22, Line().Put("    Factories=").Number(get(f::kFactories), 7, true));
  WriteAt(screen, list, 22, 22, Line().Put("     Stargate=  ").Text(get(f::kStargate) == 1 ? kYes : kNo, 3));
  screen.Color(10, 1);
  WriteAt(screen, list, 23, 22,
          Line()
              .Put("Dunno1=")
              .Number(get(f::kDunno1), 6, true)
              .Put("[")
              .Text(HexWord(get(f::kDunno1)).Text(), 2)
              .Put("]"));
  WriteAt(screen, list, 24, 22,
          Line()
              .Put("Dunno2=")
              .Number(get(f::kDunno2), 6, true)
              .Put("[")
              .Text(HexWord(get(f::kDunno2)).Text(), 2)
              .Put("]"));
  NormalColours(screen);
  WriteAt(screen, list, 25, 22,
          Line()
              .Put("   Xpos=")
              .Number(get(f::kXpos), 5)
              .Put(" \xAE\xC4\xC4\xC4\xAF Ypos=")
              .Number(get(f::kYpos), 5));

  DrawDoubleBox(screen, 17, 1, 25, 20);
  const Field shareFields[5] = {f::kShipShare, f::kDefenseShare, f::kIndustryShare, f::kPlanetShare,
                                f::kScienceShare};
  int32_t sum = 0;
  for (int i = 0; i < 5; ++i) {
    WriteAt(screen, list, 18 + i, 3, Line().Put(kShareLabels[i]).Number(get(shareFields[i]), 3).Put("%"));
    sum += get(shareFields[i]);
  }
  screen.Locate(23, 3);
  screen.Print(std::string_view(kRules, 15));
  WriteAt(screen, list, 24, 3, Line().Put("   TOTAL \xAF ").Number(sum, 3).Put("%"));

  screen.Color(10, 1);
  WriteAt(screen, list, 15, 27,
          Line()
              .Put("Type:[")
              .Number(get(f::kPlanetType), 2)
              .Put("] ")
              .Text(TableName(ed.tables.planetTypeNames, get(f::kPlanetType)), 20));
  WriteAt(screen, list, 16, 25,
          Line()
              .Put("Growth:[")
              .Number(get(f::kGrowth), 2)
              .Put("] ")
              .Text(TableName(ed.tables.planetGrowthNames, get(f::kGrowth)), 20));
  WriteAt(screen, list, 17, 26,
          Line()
              .Put("Notes:[")
              .Number(get(f::kNotes), 2)
              .Put("] ")
              .Text(TableName(ed.tables.planetNoteNames, get(f::kNotes)), 20));
  NormalColours(screen);

  if (ed.showByteMask) OverlayKnownBytes(screen, loaded);
}
