#include "edqsr/planets/planet_list.h"

#include <algorithm>
#include <charconv>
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
  // The texts are rewritten in place, keeping their storage from page to page.
  list.rowTexts.resize(static_cast<size_t>(rows));
  for (std::string& text : list.rowTexts) text.assign(static_cast<size_t>(w.width - 1), ' ');
  if (list.Empty()) return;  // no marker: there is no position to show

  MoveScrollMarker(screen, list.markerCol, list.markerRow,
                   w.top + ScrollMarkerOffset(list.cur, list.count, rows));
  list.markerCol = w.left + w.width + 1;

  const int first = list.First();
  for (int k = 1; k <= rows; ++k) {
    int n = first + k - 1;
    if (n < 1 || n > list.count) continue;
    const int planet = list.planetOrder[n];
    // "[nnn] name", cut or filled to the row's width.
    char number[16];
    const size_t digits =
        static_cast<size_t>(std::to_chars(number, number + sizeof number, planet).ptr - number);
    std::string& text = list.rowTexts[k - 1];
    text.assign("[");
    if (digits < 3) text.append(3 - digits, ' ');
    text.append(number, digits);
    text += "] ";
    text += PlanetName(save.planets[planet]);
    text.resize(static_cast<size_t>(w.width - 1), ' ');
  }
}

void DrawListRows(TextScreen& screen, const ListWindow& w, const SaveGame& save, PlanetList& list) {
  const int first = list.First();
  for (int k = 1; k <= list.rowsPerPage; ++k) {
    int n = first + k - 1;
    const std::string& text = list.rowTexts[k - 1];
    screen.Locate(w.top + k, w.left + 1);
    if (list.Empty() || n < 1 || n > list.count) {
      screen.Color(15, 0);
      screen.Print(text);
    } else {
      char number[6];
      std::copy_n(text.begin(), std::min<size_t>(6, text.size()), number);
      const size_t numberLength = std::min<size_t>(6, text.size());
      if (n == list.cur) {
        if (numberLength == 6) number[5] = '\xAF';  // »
        screen.Color(0, 7);
      } else {
        screen.Color(15, 0);
      }
      screen.Print(std::string_view(number, numberLength));
      SetOwnerColours(screen, list, GetPlanetField(save.planets[list.planetOrder[n]], planet_field::kOwner));
      screen.Print(std::string_view(text).substr(numberLength));
    }
    NormalColours(screen);
  }

  static const FieldTemplate sortLine(kSortLine);
  screen.Locate(w.top, w.left + 1);
  WriteFields(screen, sortLine, {list.sortMode, SortLabel(list.sortMode)});
}
