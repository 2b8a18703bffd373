#include "platform/terminfo_entry.h"

#include <cstdint>
#include <cstring>

namespace {

// The standard capabilities' places in an entry's tables (the order every compiled entry keeps).
constexpr int kGenericType = 6;  // gn
constexpr int kHardCopy = 7;     // hc
constexpr int kBackColourErase = 28;
constexpr int kMaxColours = 13;
constexpr int kCursorAddress = 10;
constexpr int kKeypadLocal = 88;
constexpr int kKeypadTransmit = 89;

struct NamedKey {
  int index;         // in the standard strings, or -1 for a name of the extended section
  const char* name;  // the extended section's name
  KeyCode key;
};

// clang-format off
// Unmodified keys by their standard names, and the modified cursor and editing keys by the extended
// names (suffix 2 Shift, 3 Alt, 5 Ctrl) that xterm-like entries carry. kf13 and above are left out: their
// meaning differs from one family of terminals to the next, and the built-in tables read them right.
constexpr NamedKey kNamedKeys[] = {
    {87, "", kUp},      {61, "", kDown},    {79, "", kLeft},     {83, "", kRight},
    {76, "", kHome},    {164, "", kEnd},    {82, "", kPgUp},     {81, "", kPgDn},
    {77, "", kIns},     {59, "", kDel},     {148, "", kShiftTab},
    {66, "", kF1},      {68, "", kF2},      {69, "", kF3},       {70, "", kF4},
    {71, "", kF5},      {72, "", kF6},      {73, "", kF7},       {74, "", kF8},
    {75, "", kF9},      {67, "", kF10},     {216, "", kF11},     {217, "", kF12},
    {-1, "kUP5", kCtrlUp}, {-1, "kDN5", kCtrlDown}, {-1, "kLFT5", kCtrlLeft}, {-1, "kRIT5", kCtrlRight},
    {-1, "kHOM5", kCtrlHome}, {-1, "kEND5", kCtrlEnd}, {-1, "kPRV5", kCtrlPgUp}, {-1, "kNXT5", kCtrlPgDn},
    {-1, "kIC5", kCtrlIns}, {-1, "kDC5", kCtrlDel},
    {-1, "kUP3", kAltUp},  {-1, "kDN3", kAltDown}, {-1, "kLFT3", kAltLeft}, {-1, "kRIT3", kAltRight},
    {-1, "kHOM3", kAltHome}, {-1, "kEND3", kAltEnd}, {-1, "kPRV3", kAltPgUp}, {-1, "kNXT3", kAltPgDn},
    {-1, "kIC3", kAltIns}, {-1, "kDC3", kAltDel},
};
// clang-format on

int Short(const char* p) {
  return static_cast<int16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

int Long(const char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
}

// The bytes taken section by section; once a section runs past the end, everything after is empty and
// the entry damaged.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  std::string_view Take(int count, int size) {
    if (count < 0 || static_cast<size_t>(count) * size > bytes_.size() - at_) {
      damaged_ = true;
      at_ = bytes_.size();
      return {};
    }
    std::string_view part = bytes_.substr(at_, static_cast<size_t>(count) * size);
    at_ += part.size();
    return part;
  }
  // Sections of 16-bit numbers start on an even byte.
  void Align() {
    if (at_ % 2 != 0) Take(1, 1);
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  bool damaged() const { return damaged_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool damaged_ = false;
};

// One table of capabilities: flags, numbers and string offsets into a string table.
struct Tables {
  std::string_view flags, numbers, offsets, strings;
  int numberSize = 2;
  bool damaged = false;

  bool Flag(int i) const { return i < static_cast<int>(flags.size()) && static_cast<int8_t>(flags[i]) > 0; }
  int Number(int i) const {
    if (i >= static_cast<int>(numbers.size()) / numberSize) return -1;
    const char* p = numbers.data() + static_cast<size_t>(i) * numberSize;
    const int n = numberSize == 2 ? Short(p) : Long(p);
    return n < 0 ? -1 : n;
  }
  // String i of the offsets, from `base` in the table: "" where absent or cancelled (negative offsets);
  // an offset outside the table or a string without its end makes the entry damaged.
  std::string_view String(int i, size_t base = 0) {
    if (i >= static_cast<int>(offsets.size()) / 2) return {};
    const int offset = Short(offsets.data() + static_cast<size_t>(i) * 2);
    if (offset < 0) return {};
    const size_t from = base + static_cast<size_t>(offset);
    const void* end =
        from < strings.size() ? memchr(strings.data() + from, '\0', strings.size() - from) : nullptr;
    if (end == nullptr) {
      damaged = true;
      return {};
    }
    return strings.substr(from, static_cast<const char*>(end) - (strings.data() + from));
  }
};

}  // namespace

TerminalDescription ReadCompiledEntry(std::string_view bytes) {
  TerminalDescription d;
  Cursor cursor(bytes);
  std::string_view header = cursor.Take(6, 2);
  if (cursor.damaged()) return d;
  const int magic = Short(header.data());
  if (magic != 0432 && magic != 01036) return d;
  Tables standard;
  standard.numberSize = magic == 0432 ? 2 : 4;
  cursor.Take(Short(header.data() + 2), 1);  // the names
  standard.flags = cursor.Take(Short(header.data() + 4), 1);
  cursor.Align();
  standard.numbers = cursor.Take(Short(header.data() + 6), standard.numberSize);
  standard.offsets = cursor.Take(Short(header.data() + 8), 2);
  standard.strings = cursor.Take(Short(header.data() + 10), 1);
  if (cursor.damaged()) return d;

  // The extended section, where there is one: its flags, numbers and string values, then the names of
  // all of them in that order, whose offsets count from the end of the values.
  Tables extended;
  extended.numberSize = standard.numberSize;
  std::string_view nameOffsets;
  int extendedStrings = 0, extendedNames = 0;
  if (!cursor.AtEnd()) cursor.Align();
  if (!cursor.AtEnd()) {
    std::string_view ext = cursor.Take(5, 2);
    if (cursor.damaged()) return d;
    const int extendedFlags = Short(ext.data());
    const int extendedNumbers = Short(ext.data() + 2);
    extendedStrings = Short(ext.data() + 4);
    extended.flags = cursor.Take(extendedFlags, 1);
    cursor.Align();
    extended.numbers = cursor.Take(extendedNumbers, extended.numberSize);
    extended.offsets = cursor.Take(extendedStrings, 2);
    if (cursor.damaged()) return d;
    extendedNames = extendedFlags + extendedNumbers + extendedStrings;
    nameOffsets = cursor.Take(extendedNames, 2);
    extended.strings = cursor.Take(Short(ext.data() + 8), 1);
    if (cursor.damaged() || !cursor.AtEnd()) return d;
  }

  if (standard.Flag(kHardCopy) || standard.Flag(kGenericType)) return d;

  // The extended strings the key table names, each found once: the names follow the values in the
  // table, so their offsets count from the last value's end.
  constexpr int kKeys = sizeof(kNamedKeys) / sizeof(kNamedKeys[0]);
  std::string_view values[kKeys];
  bool named[kKeys] = {};
  if (extendedStrings > 0) {
    size_t base = 0;
    for (int i = 0; i < extendedStrings; ++i) {
      if (Short(extended.offsets.data() + static_cast<size_t>(i) * 2) >= 0)
        base += extended.String(i).size() + 1;
    }
    Tables names;
    names.offsets = nameOffsets;
    names.strings = extended.strings;
    for (int i = 0; i < extendedStrings && !names.damaged; ++i) {
      const std::string_view name = names.String(extendedNames - extendedStrings + i, base);
      if (name.size() < 4 || name[0] != 'k') continue;
      for (int k = 0; k < kKeys; ++k) {
        if (kNamedKeys[k].index < 0 && !named[k] && name == kNamedKeys[k].name) {
          named[k] = true;
          values[k] = extended.String(i);
          break;
        }
      }
    }
    if (names.damaged) return d;
  }
  for (int k = 0; k < kKeys; ++k) {
    const std::string_view bytes =
        kNamedKeys[k].index >= 0 ? standard.String(kNamedKeys[k].index) : values[k];
    // Only escape sequences: a single control byte (a Backspace of ^H, say) is a key the tables know.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') d.keys.push_back({std::string(bytes), kNamedKeys[k].key});
  }
  d.keypadOn = standard.String(kKeypadTransmit);
  d.keypadOff = standard.String(kKeypadLocal);
  d.cursorAddressing = !standard.String(kCursorAddress).empty();
  d.erasesInBackground = standard.Flag(kBackColourErase);
  d.colours = standard.Number(kMaxColours);
  if (standard.damaged || extended.damaged) return TerminalDescription();
  d.found = true;
  return d;
}
