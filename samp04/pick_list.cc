/*
 * Runs a pop-up list as a loop: place the marker, redraw the page holding the highlighted position
 * k, wait for a key or click, then move k or leave. Positions run from 1 to the item count, while
 * the number printed before a name depends on origin. Only k carries over from one round to the
 * next to say what is shown; the page and its first position are worked out from it. Results go
 * back through the window.
 */
#include "samp04/pick_list.h"

#include <algorithm>
#include <cstdio>

#include "samp04/colours.h"
#include "samp04/field_editor.h"
#include "samp04/field_template.h"
#include "samp04/list_frame.h"

namespace {

constexpr int kPreviewRow = 1, kPreviewCol = 44;
constexpr const char* kPreviewTemplate = "[\\                              \\]";
constexpr const char* kUnknownName = "UNKNOWN!";
const std::string kNoTechnology(24, '\xFA');

// A table entry, or an empty name for a missing table or an index outside it.
template <typename T>
const T* Entry(const std::vector<T>* table, int index) {
  if (table == nullptr || index < 0 || index >= static_cast<int>(table->size())) return nullptr;
  return &(*table)[static_cast<size_t>(index)];
}

std::string EntryName(const PickListNames& names, int kind, int origin, int j) {
  if (kind >= kPickWeapons && kind <= kPickSpecials) {
    const std::string* name = Entry(names.tables[static_cast<size_t>(kind - kPickWeapons)], j);
    return name ? *name : std::string();
  }
  if (kind == kPickClasses) return "Class " + NumberToText(j + 1);
  if (kind >= kPickTechFirst && kind < kPickTechFirst + 6) {
    // For the technology kinds the number is a slot, not a name: with origin 101, j = 3 reads slot
    // 103, whose value then picks the name. A slot holding 0 shows the row of dots.
    const int16_t* tech = Entry(names.techIndex, origin + j - 1);
    if (tech == nullptr) return std::string();
    if (*tech == 0) return kNoTechnology;
    const std::string* name = Entry(names.techNames, *tech);
    return name ? *name : std::string();
  }
  return kUnknownName;
}

std::string EntryLine(const PickListNames& names, int kind, int origin, int position, int textWidth) {
  // With origin 0 the numbering starts at 0, so position 1 shows as entry 0; otherwise number and
  // position agree.
  int j = origin == 0 ? position - 1 : position;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "[%3d] {%2X} ", j, static_cast<unsigned>(j));
  std::string line = prefix + EntryName(names, kind, origin, j);
  // Cutting or padding to the inside width makes each line cover the one before it and stay off
  // the frame.
  line.resize(static_cast<size_t>(textWidth), ' ');
  return line;
}

}  // namespace

void PickList(Console& console, const PickListNames& names, int kind, int origin, ListWindow& window) {
  TextScreen& screen = console.Text();
  NormalColours(screen);
  screen.ShowCursor(false);
  const int width = window.width;
  // The track is at left + width + 1, which must not pass column 80: width 30 at left 60 moves to
  // left 49.
  if (window.left + width > 78) window.left = static_cast<int16_t>(79 - width);
  if (window.left < 1) window.left = 1;
  const int left = window.left, top = window.top;
  // The bottom edge takes one row of the height. The minimum of 1 also keeps the divisions below
  // from dividing by zero.
  const int visible = std::max(window.height - 1, 1);
  const int count = window.itemCount;
  const int textWidth = std::max(width - 1, 0);
  const int trackCol = left + width + 1;
  DrawScrollFrame(screen, left, width, top, window.height);
  // The specials' preview line above the frame describes the highlighted entry: a short window keeps it.
  screen.SetViewHeader(kind == kPickSpecials ? kPreviewRow : 0);

  const int pages = count > 0 ? (count + visible - 1) / visible : 1;
  int k = count > 0 ? std::clamp<int>(window.currentItem, 1, count) : 1;
  int previousThumb = top + 1;
  for (;;) {
    // Rounds up: with 10 visible rows, k = 10 is on page 1 and k = 11 on page 2, whose first
    // position is 11.
    const int page = (k + visible - 1) / visible;
    const int first = (page - 1) * visible + 1;

    MoveScrollMarker(screen, trackCol, previousThumb, top + ScrollMarkerOffset(k, count, visible));

    for (int r = 1; r <= visible; ++r) {
      int position = first + r - 1;
      bool highlighted = position == k;
      if (highlighted && kind == kPickSpecials) {
        const std::string* text = Entry(names.specialTexts, k - 1);
        // The template's own brackets enclose the description, cut or padded to its 32-wide field.
        NormalColours(screen);
        screen.Locate(kPreviewRow, kPreviewCol);
        WriteFields(screen, FieldTemplate(kPreviewTemplate), {text ? *text : std::string()});
      }
      std::string line = position <= count ? EntryLine(names, kind, origin, position, textWidth)
                                           : std::string(static_cast<size_t>(textWidth), ' ');
      if (highlighted) {
        HighlightColours(screen);
        screen.SetViewFocus(top + r);
      } else {
        NormalColours(screen);
      }
      screen.Locate(top + r, left + 1);
      screen.Print(line);
    }
    NormalColours(screen);

    bool leave = false;
    KeyCode key = console.WaitKeyOrClick();
    if (key == kClick) {
      // A click on an entry takes it, as going there and pressing Enter would; elsewhere it does nothing.
      const int row = ListRowAt(console.Clicked(), left, width, top, visible);
      // The last page can be short, so a click on a blank row below its entries is ignored too.
      if (row == 0 || first + row - 1 > count) continue;
      k = first + row - 1;
      key = kEnter;
    }
    switch (key) {
      case kUp:
        if (k > 1) --k;
        break;
      case kDown:
        if (k < count) ++k;
        break;
      case kPgUp:
        // Beyond page 1, k is greater than visible, so this cannot go below 1.
        if (page > 1) k -= visible;
        break;
      case kPgDn:
        // With 25 entries and 10 rows, going down from 18 stops at 25, not 28.
        if (page < pages) k = std::min(k + visible, count);
        break;
      case kHome:
        k = 1;
        break;
      case kEnd:
        if (count > 0) k = count;
        break;
      case kLeft:
        // Left and Right jump a third and two thirds down the page: from first = 11 with 10 rows,
        // to 14 and 17. A target past the last entry leaves k alone.
        if (first + visible / 3 <= count) k = first + visible / 3;
        break;
      case kRight:
        if (first + 2 * visible / 3 <= count) k = first + 2 * visible / 3;
        break;
      case kEnter:
        if (count > 0) {  // nothing to choose in an empty list
          window.chosenItem = static_cast<int16_t>(k);
          window.accepted = 1;
          leave = true;
        }
        break;
      case kEsc:
        window.accepted = 0;
        leave = true;
        break;
      default:
        break;
    }
    if (leave) break;
  }
  // After Esc this is the chosenItem the window came in with, so the movement is dropped; a 0 is
  // clamped to 1 when the list next opens with entries.
  window.currentItem = window.chosenItem;
  screen.Cls();
}
