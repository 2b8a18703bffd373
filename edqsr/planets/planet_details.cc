/*
 * Draws the panel for the planet at list.cur, filling line templates with the values of its edited
 * record. ShowPlanetDetails first blanks what the previous draw wrote past its lines, then draws
 * the header, the raw bytes or the key help, and the values below; WriteAt notes new overruns in
 * list.panelOverflow for the next draw. The raw view and the byte mask take the loaded record
 * instead, so edits do not show in them. DumpRecordBytes and OverlayKnownBytes rely on one layout
 * of rows and columns, so a change to either must be made in both.
 */
#include "edqsr/planets/planet_details.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "edqsr/planets/planet_record.h"
#include "qsr_b_01/planet_key_help.h"
#include "samp04/colours.h"
#include "samp04/field_template.h"
#include "samp04/text_util.h"

namespace {

namespace f = planet_field;

constexpr std::string_view kHeaderLine = "[###/###] {###,###} \\          \\";
constexpr std::string_view kOwnerLine = "Owner=[##,###-]{\\  \\}";
// The label fills columns 1 to 11, so the three numbers start in columns 12, 16 and 20, where the
// in-place edits of planet_commands.cc expect them. A label of another length means moving those
// edits too; the same holds for the population, shield and missile lines.
constexpr std::string_view kMaxPopsLine = "  Max Pops=###/###/###";
constexpr std::string_view kActualPopLine = "Actual Pop=###,###";
constexpr std::string_view kShieldLine = "       Shield=##,###";
constexpr std::string_view kMissileLine = "Missile Bases=##,###";
constexpr std::string_view kProductionLine = "   Production=###,###-(###,###)";
constexpr std::string_view kFactoriesLine = "    Factories=###,###";
constexpr std::string_view kStargateLine = "     Stargate=  \\ \\";
constexpr std::string_view kDunno1Line = "Dunno1=##,###[\\\\]";
constexpr std::string_view kDunno2Line = "Dunno2=##,###[\\\\]";
constexpr std::string_view kPositionLine = "   Xpos=##### \xAE\xC4\xC4\xC4\xAF Ypos=#####";
constexpr std::string_view kShareLines[5] = {
    "    Ship \xAF ###%", " Defense \xAF ###%", "Industry \xAF ###%",
    "  Planet \xAF ###%", " Science \xAF ###%",
};
constexpr std::string_view kTotalLine = "   TOTAL \xAF ###%";
constexpr std::string_view kTypeLine = "Type:[##] \\                  \\";
constexpr std::string_view kGrowthLine = "Growth:[##] \\                  \\";
constexpr std::string_view kNotesLine = "Notes:[##] \\                  \\";
constexpr std::string_view kYes = "Yes";
// The trailing blank makes it as long as "Yes", so either text fills the three-character field.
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
// The rule is printed with an explicit length, so a shorter string would be read past its end. The
// 1 taken off is the closing zero.
static_assert(sizeof kRules - 1 == kPanelWidth);

// The bytes of the known fields, by colour.
struct MaskRange {
  // Offsets count from 0 and both ends are included.
  int first, last, fg, bg;
};
// No two ranges overlap, so their order decides only which byte is written last, and with it where
// the cursor ends up.
constexpr MaskRange kMaskRanges[] = {
    {0, 11, 14, 3},  {12, 15, 14, 1}, {26, 31, 14, 1},   {54, 55, 14, 1}, {58, 59, 14, 1},
    {62, 67, 14, 1}, {80, 89, 14, 1}, {92, 95, 14, 1},   {32, 41, 11, 1}, {56, 57, 3, 1},
    {60, 61, 3, 1},  {90, 91, 3, 1},  {114, 145, 12, 1},
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Codes such as 7 (bell), 9 (tab), 10 and 13 (line ends) can act as controls when printed; as dots
// they each take one plain cell and the columns stay in line.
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
// Worked out at compile time, so the dump needs one lookup per byte. Byte 0x3A gives "3", "A" and
// ":"; byte 0 gives two dots and a blank.
constexpr std::array<ByteCells, 256> kByteCells = [] {
  std::array<ByteCells, 256> cells{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    cells[byte] = {{b == 0 ? kDot : kHexDigits[b >> 4], b == 0 ? kDot : kHexDigits[b & 15]}, ShownChar(byte)};
  }
  return cells;
}();

// The screen column of the first hexadecimal digit of byte k of a line, with k from 1 to 16. Byte
// 8 is at 6 + 14 = 20 and byte 9 at 6 + 16 + 1 = 23, because the dump leaves a gap after the
// eighth.
int HexColumn(int k) { return 6 + 2 * (k - 1) + (k >= 9 ? 1 : 0); }
// Columns 40 to 55, right after the bar in column 39.
int CharColumn(int k) { return 40 + k - 1; }

FieldText TableName(const std::vector<std::string>& table, int value) {
  // Both ends are tested before the index is used, since the records can hold negative numbers and
  // numbers past the table's end.
  if (value < 0 || value >= static_cast<int>(table.size())) return {kUnknownName};
  return {table[static_cast<size_t>(value)]};
}

// Writes a line of the panel; a line longer than its template is noted for the next draw to blank.
// `text` is the room the line is made in, kept from line to line.
void WriteAt(TextScreen& screen, PlanetList& list, std::string& text, int row, int col,
             const FieldTemplate& tmpl, std::initializer_list<FieldValue> values) {
  text.clear();
  tmpl.AppendTo(text, std::span<const FieldValue>(values.begin(), values.size()));
  // A value too wide for its field makes the text longer than its template. The Max Pops template
  // is 22 wide: a text of 25 characters from column 1 runs over in columns 23 to 25, and that
  // stretch is noted, cut at the screen's last column.
  const int width = tmpl.Width();
  const int end = std::min<int>(col + static_cast<int>(text.size()) - 1, TextScreen::kCols);
  if (static_cast<int>(text.size()) > width && col + width <= end)
    list.panelOverflow.push_back({row, col + width, end});
  screen.Locate(row, col);
  screen.Print(text);
}

}  // namespace

void DumpRecordBytes(TextScreen& screen, std::span<const uint8_t> bytes) {
  NormalColours(screen);
  // Rounded up, so a partly filled last line is shown too: 20 bytes make 2 lines.
  const size_t lines = (bytes.size() + 15) / 16;
  // "nnn│ hh hh ... hh hh│cccccccccccccccc│": 3 + 1 + 1 + 33 + 1 + 16 + 1 bytes.
  char line[56];
  for (size_t j = 0; j < lines; ++j) {
    // Positions count from 1, so the lines start at 1, 17, 33 and so on; the eighth is 113,
    // written digit by digit as 1, 1, 3. Three cells have room for start positions up to 999.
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
      // Places past the end of the record get blanks. The line buffer is used again for each line,
      // so without them the cells of the line before would show, and the bars are set at fixed
      // places anyway.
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
  // Row 0 stands for "nothing written", as the first row used is 2.
  int row = 0, col = 0;
  for (const MaskRange& r : kMaskRanges) {
    screen.Color(r.fg, r.bg);
    const Cell pen = screen.ColourCell(' ');
    // A range reaching past the end of a short record is cut there.
    for (int b = r.first; b <= r.last && b < static_cast<int>(bytes.size()); ++b) {
      // Byte 114 is in row 2 + 7 = 9 as the third of its line (k = 3): its digits go to columns 10
      // and 11, its character to column 42. This fits only a dump that starts in row 2, column 1.
      row = 2 + b / 16;
      const int k = b % 16 + 1;
      const uint8_t value = bytes[static_cast<size_t>(b)];
      // The cells of one row, written through one reference (which counts as one change of the screen).
      Cell* cells = &screen.At(row, 1);
      Cell c = pen;
      // A zero byte shows as a blank and "0" here, not as the two dots of the dump.
      c.ch = static_cast<uint8_t>(value == 0 ? ' ' : kHexDigits[value >> 4]);
      // cells[0] is column 1, so the first digit needs the column less 1 and the second digit, one
      // column on, is at HexColumn(k) itself.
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
  // An empty list has no record at list.cur, so this must come before planetOrder is read.
  if (list.Empty()) {
    ShowPlanetKeyHelp(screen);
    return;
  }
  // Takes the colours set at this moment, so NormalColours has to come first.
  const Cell blank = screen.ColourCell(' ');
  for (const PlanetList::Overflow& o : list.panelOverflow)
    for (int col = o.first; col <= o.last; ++col) screen.At(o.row, col) = blank;
  // Emptied before the first WriteAt, so that afterwards the list holds just the overruns of this
  // draw.
  list.panelOverflow.clear();

  const int p = list.planetOrder[list.cur];
  const PlanetRecord& r = ed.save.planets[p];
  const PlanetRecord& loaded = ed.save.loadedPlanets[p];
  auto get = [&](Field field) -> int { return GetPlanetField(r, field); };

  static const FieldTemplate header(kHeaderLine), ownerLine(kOwnerLine), maxPops(kMaxPopsLine),
      actualPop(kActualPopLine), shield(kShieldLine), missiles(kMissileLine), production(kProductionLine),
      factories(kFactoriesLine), stargate(kStargateLine), dunno1(kDunno1Line), dunno2(kDunno2Line),
      position(kPositionLine), total(kTotalLine), type(kTypeLine), growth(kGrowthLine), notes(kNotesLine);
  static const FieldTemplate shares[5] = {FieldTemplate(kShareLines[0]), FieldTemplate(kShareLines[1]),
                                          FieldTemplate(kShareLines[2]), FieldTemplate(kShareLines[3]),
                                          FieldTemplate(kShareLines[4])};

  screen.Locate(1, 1);
  WriteFields(screen, header, {p, 0, ed.save.lastRecordPosition, PlanetName(r)}, true);
  screen.Locate(1, 34);
  SetOwnerColours(screen, list, get(f::kOwner));
  WriteFields(screen, ownerLine, {get(f::kOwner), FieldText{HexWord(get(f::kOwner)).Text()}}, true);

  NormalColours(screen);
  if (ed.showRawBytes) {
    // Twelve lines, or 192 bytes, fit in rows 2 to 13 above the rule in row 14.
    screen.Locate(2, 1);
    DumpRecordBytes(screen, loaded);
    screen.Locate(14, 1);
    screen.Print(std::string_view(kRules, kPanelWidth));
  } else {
    ShowPlanetKeyHelp(screen);
  }

  std::string text;
  text.reserve(64);
  screen.Color(10, 1);
  WriteAt(screen, list, text, 15, 1, maxPops, {get(f::kMaxPop1), get(f::kMaxPop2), get(f::kMaxPop3)});
  NormalColours(screen);
  WriteAt(screen, list, text, 16, 1, actualPop, {get(f::kActualPop)});
  WriteAt(screen, list, text, 18, 22, shield, {get(f::kShield)});
  WriteAt(screen, list, text, 19, 22, missiles, {get(f::kMissileBases)});
  WriteAt(screen, list, text, 20, 22, production, {get(f::kProduction), get(f::kProduction2)});
  WriteAt(screen, list, text, 21, 22, factories, {get(f::kFactories)});
  // Only the value 1 shows as "Yes"; any other number shows as "No".
  WriteAt(screen, list, text, 22, 22, stargate, {FieldText{get(f::kStargate) == 1 ? kYes : kNo}});
  screen.Color(10, 1);
  WriteAt(screen, list, text, 23, 22, dunno1, {get(f::kDunno1), FieldText{HexWord(get(f::kDunno1)).Text()}});
  WriteAt(screen, list, text, 24, 22, dunno2, {get(f::kDunno2), FieldText{HexWord(get(f::kDunno2)).Text()}});
  NormalColours(screen);
  WriteAt(screen, list, text, 25, 22, position, {get(f::kXpos), get(f::kYpos)});

  // The frame takes rows 17 to 25 and columns 1 to 20. It is drawn after the blanking above, which
  // may have wiped part of it where a share line ran over, and before the lines that go inside it.
  DrawDoubleBox(screen, 17, 1, 25, 20);
  const Field shareFields[5] = {f::kShipShare, f::kDefenseShare, f::kIndustryShare, f::kPlanetShare,
                                f::kScienceShare};
  // The shares are added as they stand and not brought to 100, so the total shows when they do not
  // add up.
  int32_t sum = 0;
  for (int i = 0; i < 5; ++i) {
    WriteAt(screen, list, text, 18 + i, 3, shares[i], {get(shareFields[i])});
    sum += get(shareFields[i]);
  }
  screen.Locate(23, 3);
  // Fifteen characters is the width of the share lines, columns 3 to 17.
  screen.Print(std::string_view(kRules, 15));
  WriteAt(screen, list, text, 24, 3, total, {sum});

  // The three lines start in columns 27, 25 and 26 because their labels have 5, 7 and 6
  // characters; the opening brackets thus all stand in column 32.
  screen.Color(10, 1);
  WriteAt(screen, list, text, 15, 27, type,
          {get(f::kPlanetType), TableName(ed.tables.planetTypeNames, get(f::kPlanetType))});
  WriteAt(screen, list, text, 16, 25, growth,
          {get(f::kGrowth), TableName(ed.tables.planetGrowthNames, get(f::kGrowth))});
  WriteAt(screen, list, text, 17, 26, notes,
          {get(f::kNotes), TableName(ed.tables.planetNoteNames, get(f::kNotes))});
  NormalColours(screen);

  // The mask comes last, since the raw view or the key help would cover it. The two switches are
  // independent: without the raw view, the mask's cells lie over the key help.
  if (ed.showByteMask) OverlayKnownBytes(screen, loaded);
}
