/*
 * Turns a description of a terminal's capabilities into the bytes of a compiled terminfo entry.
 * MadeEntry keeps capabilities by table index, its setters grow the tables so that untouched gaps
 * come out absent, and Bytes writes the header, names and tables, followed by the extended section
 * if there is one. MadeEntries fills in three such entries for the tests to write out or read
 * directly. KeysText serves the other side, turning decoded key lists into text that can be
 * compared.
 */
#pragma once
// Compiled terminfo entries made byte by byte for the tests: 16- or 32-bit numbers, absent and cancelled
// capabilities, and an extended section with names of its own.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"

struct MadeEntry {
  static constexpr int kAbsent = -1;
  static constexpr int kCancelled = -2;
  // A string capability: its value, or kAbsent / kCancelled in place of one.
  struct Cap {
    std::string value;
    // Anything but 0 here wins over value, which is then not written. With 0 even an empty value
    // is a present string: it gets an offset and a lone NUL in the table.
    int special = 0;
  };

  bool wideNumbers = false;  // magic 01036
  std::string names = "edqsr-made|entry made for the tests";
  std::vector<int> flags;    // by index: 1 set, 0 absent, -2 cancelled
  std::vector<int> numbers;  // -1 absent, -2 cancelled
  std::vector<Cap> strings;
  std::vector<std::pair<std::string, int>> extendedFlags;
  std::vector<std::pair<std::string, int>> extendedNumbers;
  std::vector<std::pair<std::string, Cap>> extendedStrings;

  void SetString(size_t index, std::string value) { Grow(strings, index).value = std::move(value); }
  // Grow has just set special back to 0, so the mark has to be put on afterwards. A value set
  // earlier stays in the Cap but no longer reaches the table.
  void CancelString(size_t index) { Grow(strings, index).special = kCancelled; }
  void SetFlag(size_t index, int value) { Grow(flags, index, 0) = value; }
  // The gaps are filled with -1, since 0 would be a real number: setting index 13 in a table of
  // one leaves 1 to 12 absent.
  void SetNumber(size_t index, int value) { Grow(numbers, index, -1) = value; }

  std::string Bytes() const {
    std::string out;
    // Low byte first. Negative marks come out in two's complement, so -2 is written as fe ff.
    auto put16 = [&out](int v) {
      out.push_back(static_cast<char>(v & 0xff));
      out.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    auto putNumber = [&](int v) {
      put16(v & 0xffff);
      // The low half goes first: 0x1000000 becomes 00 00 00 01. In the 16-bit form the upper half
      // is dropped.
      if (wideNumbers) put16((v >> 16) & 0xffff);
    };
    // Numbers and offsets start at an even position, so an odd run of single bytes before them
    // gets one NUL of padding.
    auto align = [&out] {
      if (out.size() % 2 != 0) out.push_back('\0');
    };
    // Offsets of each value in a table (kAbsent / kCancelled kept), the table filled as it goes.
    auto offsetsOf = [](const std::vector<const Cap*>& caps, std::string& table) {
      // For "ab", a cancelled capability and "c" the offsets are 0, -2 and 3, and the table holds
      // ab, NUL, c, NUL.
      std::vector<int> offsets;
      for (const Cap* c : caps) {
        if (c->special != 0) {
          offsets.push_back(c->special);
          continue;
        }
        offsets.push_back(static_cast<int>(table.size()));
        table += c->value;
        table.push_back('\0');
      }
      return offsets;
    };
    std::vector<const Cap*> standard;
    for (const Cap& c : strings) standard.push_back(&c);
    std::string table;
    // The table has to be built before the header, which states its size.
    const std::vector<int> offsets = offsetsOf(standard, table);
    put16(wideNumbers ? 01036 : 0432);
    put16(static_cast<int>(names.size()) + 1);
    put16(static_cast<int>(flags.size()));
    put16(static_cast<int>(numbers.size()));
    put16(static_cast<int>(offsets.size()));
    put16(static_cast<int>(table.size()));
    out += names;
    out.push_back('\0');
    for (int f : flags) out.push_back(static_cast<char>(f));
    align();
    for (int n : numbers) putNumber(n);
    for (int o : offsets) put16(o);
    out += table;
    if (extendedFlags.empty() && extendedNumbers.empty() && extendedStrings.empty()) return out;

    std::vector<const Cap*> values;
    for (const auto& s : extendedStrings) values.push_back(&s.second);
    std::string extTable;
    const std::vector<int> valueOffsets = offsetsOf(values, extTable);
    // Names share the table with the values but their offsets count from the first name. With a
    // single value of six bytes and its NUL, namesFrom is 7 and the first name still has offset 0.
    const size_t namesFrom = extTable.size();
    std::vector<int> nameOffsets;
    auto addName = [&](const std::string& name) {
      nameOffsets.push_back(static_cast<int>(extTable.size() - namesFrom));
      extTable += name;
      extTable.push_back('\0');
    };
    // Names carry no type of their own, so they must follow the order in which the values are
    // written: flags, numbers, strings.
    for (const auto& f : extendedFlags) addName(f.first);
    for (const auto& n : extendedNumbers) addName(n.first);
    for (const auto& s : extendedStrings) addName(s.first);
    int items = static_cast<int>(nameOffsets.size());
    // Counts the strings really in the table: every name, but only the values that are present. In
    // edqsr-legacy that is 8 names and 3 values, so 11.
    for (int o : valueOffsets) items += o >= 0 ? 1 : 0;
    align();
    put16(static_cast<int>(extendedFlags.size()));
    put16(static_cast<int>(extendedNumbers.size()));
    put16(static_cast<int>(extendedStrings.size()));
    put16(items);
    put16(static_cast<int>(extTable.size()));
    for (const auto& f : extendedFlags) out.push_back(static_cast<char>(f.second));
    align();
    for (const auto& n : extendedNumbers) putNumber(n.second);
    for (int o : valueOffsets) put16(o);
    for (int o : nameOffsets) put16(o);
    out += extTable;
    return out;
  }

 private:
  template <typename T, typename V = T>
  static T& Grow(std::vector<T>& v, size_t index, V fill = V()) {
    // Only ever grows, so a lower index set later keeps what is there. The reference holds until
    // the next growth; the setters use it at once.
    if (v.size() <= index) v.resize(index + 1, fill);
    return v[index];
  }
  // Being no template, this overload is preferred for strings. New slots start absent, and the one
  // asked for is made present.
  static Cap& Grow(std::vector<Cap>& v, size_t index) {
    if (v.size() <= index) v.resize(index + 1, Cap{"", kAbsent});
    v[index].special = 0;
    return v[index];
  }
};

// The entries the tests make, by name: the 16-bit form with an extended section, the 32-bit form, and
// one whose capabilities are cancelled in both sections.
inline std::vector<std::pair<std::string, MadeEntry>> MadeEntries() {
  MadeEntry legacy;
  legacy.names = "edqsr-legacy|made entry, 16-bit numbers";
  legacy.SetFlag(28, 1);  // bce
  legacy.SetNumber(0, 80);
  legacy.SetNumber(13, 8);                      // colors
  legacy.SetString(10, "\x1b[%i%p1%d;%p2%dH");  // cup
  legacy.SetString(87, "\x1bOA");               // kcuu1
  legacy.SetString(66, "\x1bOP");               // kf1
  legacy.SetString(59, "\x08");                 // kdch1: one byte, left to the tables
  legacy.SetString(89, "\x1b[?1h");             // smkx
  legacy.SetString(88, "\x1b[?1l");             // rmkx
  legacy.SetString(217, "\x1b[24~");            // kf12
  legacy.extendedFlags = {{"AX", 1}, {"XT", 0}};
  legacy.extendedNumbers = {{"U8", 1}};
  legacy.extendedStrings = {{"Ms", {"\x1b]52;%p1%s\x07"}},
                            {"kDN5", {"", MadeEntry::kCancelled}},
                            {"kUP5", {"\x1b[1;5A"}},
                            {"kLFT3", {"\x1b[1;3D"}},
                            {"kRIT5", {"", MadeEntry::kAbsent}}};
  MadeEntry wide;
  wide.wideNumbers = true;
  wide.names = "edqsr-wide|made entry, 32-bit numbers";
  wide.SetNumber(13, 0x1000000);
  wide.SetString(10, "\x1b[%i%p1%d;%p2%dH");
  wide.SetString(164, "\x1b[F");  // kend
  // The low half of 0x10000 is zero, so a reader that took just 16 bits would see 0 here.
  wide.extendedNumbers = {{"RGB", 0x10000}, {"U8", 1}, {"XM", 3}};
  wide.extendedStrings = {{"kHOM5", {"\x1b[1;5H"}}};
  MadeEntry cancelled;
  cancelled.names = "edqsr-cancelled|made entry, capabilities cancelled";
  cancelled.SetFlag(28, MadeEntry::kCancelled);
  cancelled.SetNumber(13, MadeEntry::kCancelled);
  cancelled.CancelString(10);
  cancelled.CancelString(87);
  cancelled.SetString(61, "\x1bOB");  // kcud1
  cancelled.CancelString(89);
  cancelled.extendedStrings = {{"kUP5", {"", MadeEntry::kCancelled}}, {"kDN5", {"\x1b[1;5B"}}};
  return {{"edqsr-legacy", legacy}, {"edqsr-wide", wide}, {"edqsr-cancelled", cancelled}};
}

// Key strings as text, to compare and show (ESC left out).
inline std::string KeysText(const KeyStrings& keys) {
  // The first byte is dropped unseen, and substr throws on an empty string, so each key needs at
  // least one byte. List order shows in the text: the same keys in another order compare as
  // different.
  std::string text;
  for (const KeyString& k : keys) text += "[" + k.bytes.substr(1) + "]=" + std::to_string(k.key) + " ";
  return text;
}
