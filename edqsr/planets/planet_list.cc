#include "edqsr/planets/planet_list.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <utility>

#include "edqsr/planets/owner_colours.h"
#include "edqsr/planets/planet_record.h"
#include "samp04/colours.h"
#include "samp04/field_editor.h"
#include "samp04/field_template.h"
#include "samp04/list_frame.h"

namespace {

namespace f = planet_field;

constexpr std::string_view kSortLabels[kSortModeCount] = {
    "Default",   "Name",     "Owner/Name", "Owner/Pop", "untp01",
    "Byte Mask", "PLmakeup", "Hmmmm",      "Hmmmm",     "Hmmmm",
};
constexpr std::string_view kSortLine = "Sort[##]\\           \\";

constexpr char kFlagOff = '\xFA';  // ·
constexpr char kFlagOn = '\xFE';   // ■
constexpr char kFlagOther = '?';

// Digits with "-" for a negative value, right-aligned in `width`; a longer text keeps its first characters.
std::string NumberKey(int value, size_t width) {
  char digits[16];
  const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (n >= width) return std::string(digits, width);
  std::string key(width, ' ');
  std::copy_n(digits, n, key.end() - static_cast<ptrdiff_t>(n));
  return key;
}

std::string NameBytes(const PlanetRecord& r) { return std::string(r.begin(), r.begin() + 11); }

bool KeyGreater(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                      [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

}  // namespace

std::string PlanetSortKey(const PlanetRecord& r, int planet, int mode) {
  switch (mode) {
    case 1:
      return NameBytes(r);
    case 2:
      return std::string{char(r[f::kOwner.offset]), char(r[f::kOwner.offset + 1])} + NameBytes(r);
    case 3:
      return NumberKey(GetPlanetField(r, f::kOwner), 5) + NumberKey(GetPlanetField(r, f::kMaxPop3), 5);
    case 4:
      return NumberKey(GetPlanetField(r, f::kSortKey4), 10);
    case 5: {
      std::string flags;
      for (int w = 0; w < f::kFlagWordCount; ++w) {
        uint8_t low = r[f::kFlagWordsOffset + 2 * w];
        flags.push_back(low == 0 ? kFlagOff : low == 1 ? kFlagOn : kFlagOther);
      }
      return flags;
    }
    case 6:
      return NumberKey(GetPlanetField(r, f::kPlanetType), 10);
    case 7:
      return NumberKey(GetPlanetField(r, f::kSortKey7), 10);
    case 8:
      return NumberKey(GetPlanetField(r, f::kNotes), 10);
    case 9:
      return NumberKey(GetPlanetField(r, f::kDunno2), 10);
    default:
      return NumberKey(planet, 5);
  }
}

std::string_view SortLabel(int mode) { return mode >= 0 && mode < kSortModeCount ? kSortLabels[mode] : ""; }

void SortPlanets(const SaveGame& save, int count, int mode, std::span<int16_t> order) {
  count = std::clamp(count, 0, std::min<int>(kMaxPlanets, static_cast<int>(order.size()) - 1));
  std::vector<std::string> keys(static_cast<size_t>(count) + 1);
  for (int i = 1; i <= count; ++i) keys[i] = PlanetSortKey(save.planets[i], i, mode);
  // Each key's rank among the keys (equal keys, equal rank), so that the exchanges below compare
  // integers; rank order is key order, so the exchanges are the same. The keys of a mode have one length,
  // so up to 16 bytes they order as two big-endian words.
  std::array<int16_t, kMaxPlanets + 1> byKey{}, rank{};
  for (int i = 1; i <= count; ++i) byKey[i] = static_cast<int16_t>(i);
  std::array<std::pair<uint64_t, uint64_t>, kMaxPlanets + 1> words{};
  bool packed = true;
  for (int i = 1; i <= count && packed; ++i) {
    const std::string& k = keys[i];
    packed = k.size() <= 16 && k.size() == keys[1].size();
    if (!packed) break;
    uint8_t bytes[16] = {};
    std::copy(k.begin(), k.end(), bytes);
    for (int b = 0; b < 8; ++b) words[i].first = words[i].first << 8 | bytes[b];
    for (int b = 8; b < 16; ++b) words[i].second = words[i].second << 8 | bytes[b];
  }
  auto greater = [&](int a, int b) { return packed ? words[a] > words[b] : KeyGreater(keys[a], keys[b]); };
  std::sort(byKey.begin() + 1, byKey.begin() + count + 1,
            [&](int16_t a, int16_t b) { return greater(b, a); });
  for (int i = 1; i <= count; ++i) {
    const bool tie = i > 1 && !greater(byKey[i], byKey[i - 1]);
    rank[byKey[i]] = static_cast<int16_t>(tie ? rank[byKey[i - 1]] : i);
  }
  // Rank and planet in one word, the rank above: the exchanges move one array.
  std::array<uint32_t, kMaxPlanets + 1> slot{};
  for (int i = 1; i <= count; ++i) slot[i] = uint32_t(rank[i]) << 8 | uint32_t(i);
  // Not stable: planets with equal keys end where this exact sequence of exchanges leaves them.
  for (int gap = count / 2; gap > 0; gap /= 2) {
    int limit = count - gap;
    int last;
    do {
      last = 0;
      for (int row = 1; row <= limit; ++row) {
        if ((slot[row] >> 8) > (slot[row + gap] >> 8)) {
          std::swap(slot[row], slot[row + gap]);
          last = row;
        }
      }
      limit = last - gap;
    } while (last != 0);
  }
  for (int i = 1; i <= count; ++i) order[i] = static_cast<int16_t>(slot[i] & 0xFF);
}

void SetOwnerColours(TextScreen& screen, PlanetList& list, int owner) {
  OwnerColours(owner, list.nameFg, list.nameBg);
  screen.Color(list.nameFg, list.nameBg);
}

void DrawListFrame(TextScreen& screen, const ListWindow& w, PlanetList& list) {
  NormalColours(screen);
  DrawScrollFrame(screen, w.left, w.width, w.top, w.height);
  list.markerRow = w.top + 1;
  list.markerCol = w.left + w.width + 1;
}

void ComposeListPage(TextScreen& screen, const ListWindow& w, const SaveGame& save, PlanetList& list) {
  NormalColours(screen);
  const int rows = list.rowsPerPage;
  const int width = w.width - 1;
  // The texts are rewritten in place, keeping their storage from page to page; a row's text is composed
  // only when its planet, its name or the width changed.
  list.rowTexts.resize(static_cast<size_t>(rows));
  list.rowSources.resize(static_cast<size_t>(rows));
  const int first = list.First();
  for (int k = 1; k <= rows; ++k) {
    const int n = first + k - 1;
    const int planet = list.Empty() || n < 1 || n > list.count ? 0 : list.planetOrder[n];
    PlanetList::RowSource& source = list.rowSources[size_t(k - 1)];
    std::string& text = list.rowTexts[size_t(k - 1)];
    if (planet == 0) {
      if (source.planet != 0 || source.width != width) {
        text.assign(static_cast<size_t>(width), ' ');
        ++list.textsComposed;
      }
      source = {0, width, {}};
      continue;
    }
    PlanetList::RowSource now{planet, width, {}};
    std::copy_n(save.planets[planet].begin(), now.name.size(), now.name.begin());
    if (source.planet == now.planet && source.width == now.width && source.name == now.name) continue;
    source = now;
    ++list.textsComposed;
    // "[nnn] name", cut or filled to the row's width.
    char line[16];
    size_t length = 0;
    line[length++] = '[';
    char number[8];
    const size_t digits =
        static_cast<size_t>(std::to_chars(number, number + sizeof number, planet).ptr - number);
    for (size_t d = digits; d < 3; ++d) line[length++] = ' ';
    length = static_cast<size_t>(std::copy_n(number, digits, line + length) - line);
    line[length++] = ']';
    line[length++] = ' ';
    const std::string name = PlanetName(save.planets[planet]);
    text.assign(line, std::min(length, static_cast<size_t>(width)));
    if (text.size() < static_cast<size_t>(width))
      text.append(name, 0, static_cast<size_t>(width) - text.size());
    text.resize(static_cast<size_t>(width), ' ');
  }
  if (list.Empty()) return;  // no marker: there is no position to show

  MoveScrollMarker(screen, list.markerCol, list.markerRow,
                   w.top + ScrollMarkerOffset(list.cur, list.count, rows));
  list.markerCol = w.left + w.width + 1;
}

namespace {

// A cell's colours as a word with the glyph byte (the low one) zero.
uint32_t PenWord(Cell c) {
  static_assert(sizeof(Cell) == sizeof(uint32_t) && offsetof(Cell, ch) == 0);
  c.ch = 0;
  uint32_t word;
  std::memcpy(&word, &c, sizeof word);
  return word;
}

// A row of the list as printing it would leave the screen: the `split` first cells from `head` in the
// first colour pair, the rest of `text` in the second. False (nothing written) where it would not fit the
// screen's row.
bool PutListRow(TextScreen& screen, PlanetList::RowDrawn& drawn, int row, int col, std::string_view text,
                std::string_view head, Cell first, Cell second) {
  const int count = static_cast<int>(text.size());
  if (row < 1 || row > TextScreen::kRows || col < 1 || col + count - 1 > TextScreen::kCols) {
    drawn.text.clear();
    return false;
  }
  const uint32_t firstWord = PenWord(first), secondWord = PenWord(second);
  const size_t split = std::min({head.size(), text.size(), sizeof drawn.head});
  uint64_t headWord = 0;
  std::memcpy(&headWord, head.data() == nullptr ? "" : head.data(), split);
  const size_t bytes = text.size() * sizeof(Cell);
  // The cells are made from the number, the text and the two pens alone (where the pens differ, the
  // split is that of every planet row of this width).
  if (drawn.first == firstWord && drawn.second == secondWord && drawn.head == headWord &&
      drawn.text.size() == text.size() &&
      std::memcmp(drawn.text.data() + split, text.data() + split, text.size() - split) == 0 &&
      std::memcmp(drawn.cells.data(), screen.Row(row) + (col - 1), bytes) == 0)
    return true;  // the screen shows the row as it would be drawn
  drawn.first = firstWord;
  drawn.second = secondWord;
  drawn.head = headWord;
  drawn.text.assign(text);
  for (size_t i = 0; i < text.size(); ++i) {
    Cell c = i < split ? first : second;
    c.ch = static_cast<uint8_t>(i < split ? head[i] : text[i]);
    drawn.cells[i] = c;
  }
  screen.SetCells(row, col, drawn.cells.data(), count);
  return true;
}

}  // namespace

void DrawListRows(TextScreen& screen, const ListWindow& w, const SaveGame& save, PlanetList& list, int onlyA,
                  int onlyB) {
  const int first = list.First();
  list.rowsDrawn.resize(list.rowTexts.size());
  for (int k = 1; k <= list.rowsPerPage; ++k) {
    int n = first + k - 1;
    const bool planetRow = !list.Empty() && n >= 1 && n <= list.count;
    if (onlyA != 0 && n != onlyA && n != onlyB) {
      // Shows what it drew; its owner still passes its pair on to the rows after it.
      if (planetRow)
        OwnerColours(GetPlanetField(save.planets[list.planetOrder[n]], planet_field::kOwner), list.nameFg,
                     list.nameBg);
      continue;
    }
    const std::string& text = list.rowTexts[k - 1];
    PlanetList::RowDrawn& drawn = list.rowsDrawn[size_t(k - 1)];
    const int row = w.top + k, col = w.left + 1;
    // The rows that fit are written as cells, which leaves the write position alone: the sort line
    // places it after them.
    if (!planetRow) {
      screen.Color(15, 0);
      const Cell blank = screen.ColourCell(' ');
      if (!PutListRow(screen, drawn, row, col, text, {}, blank, blank)) {
        screen.Locate(row, col);
        screen.Print(text);
      }
    } else {
      char number[6];
      std::copy_n(text.begin(), std::min<size_t>(6, text.size()), number);
      const size_t numberLength = std::min<size_t>(6, text.size());
      const bool current = n == list.cur;
      if (current && numberLength == 6) number[5] = '\xAF';  // »
      auto numberColours = [&] { current ? screen.Color(0, 7) : screen.Color(15, 0); };
      numberColours();
      const Cell numberCell = screen.ColourCell(' ');
      SetOwnerColours(screen, list, GetPlanetField(save.planets[list.planetOrder[n]], planet_field::kOwner));
      const Cell nameCell = screen.ColourCell(' ');
      const std::string_view head(number, numberLength);
      if (!PutListRow(screen, drawn, row, col, text, head, numberCell, nameCell)) {
        screen.Locate(row, col);
        numberColours();
        screen.Print(head);
        screen.Color(list.nameFg, list.nameBg);
        screen.Print(std::string_view(text).substr(numberLength));
      }
    }
    NormalColours(screen);
  }

  NormalColours(screen);  // also where the last rows were passed over
  screen.Locate(w.top, w.left + 1);
  static const FieldTemplate sortLine(kSortLine);
  WriteFields(screen, sortLine, {list.sortMode, FieldText{SortLabel(list.sortMode)}});
}
