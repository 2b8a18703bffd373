#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

constexpr uint8_t kEscByte = 0x1B;
// A sequence longer than this without its final byte is junk, not a key that is still arriving.
constexpr size_t kMaxSequence = 48;

// Modifier bits as terminals encode them (parameter value - 1); super, meta and the locks are ignored.
enum : unsigned { kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMask = 7 };

DecodedKey Key(KeyCode key, size_t consumed) { return {DecodedKey::kKey, consumed, key}; }
DecodedKey Swallow(size_t consumed) { return {DecodedKey::kSwallowed, consumed, 0}; }
DecodedKey NeedMore() { return {DecodedKey::kNeedMore, 0, 0}; }
// What an unfinished sequence becomes: wait for the rest, or drop it when nothing more came.
DecodedKey Unfinished(size_t have, bool noMoreBytes) { return noMoreBytes ? Swallow(have) : NeedMore(); }

// A key with plain, Shift, Ctrl and Alt forms. As on the PC, Alt wins over Ctrl, and Ctrl over Shift.
struct KeyForms {
  KeyCode plain, shift, ctrl, alt;
};

DecodedKey WithMods(const KeyForms& forms, unsigned mods, size_t consumed) {
  KeyCode k = (mods & kModAlt)     ? forms.alt
              : (mods & kModCtrl)  ? forms.ctrl
              : (mods & kModShift) ? forms.shift
                                   : forms.plain;
  return Key(k, consumed);
}

constexpr KeyCode Next(KeyCode k, int n) { return static_cast<KeyCode>(k + n * 0x100); }

constexpr KeyForms FunctionKey(int n) {  // F1 .. F12
  if (n == 11) return {kF11, kShiftF11, kCtrlF11, kAltF11};
  if (n == 12) return {kF12, kShiftF12, kCtrlF12, kAltF12};
  return {Next(kF1, n - 1), Next(kShiftF1, n - 1), Next(kCtrlF1, n - 1), Next(kAltF1, n - 1)};
}

constexpr KeyForms kUpKey{kUp, kUp, kCtrlUp, kAltUp};
constexpr KeyForms kDownKey{kDown, kDown, kCtrlDown, kAltDown};
constexpr KeyForms kLeftKey{kLeft, kLeft, kCtrlLeft, kAltLeft};
constexpr KeyForms kRightKey{kRight, kRight, kCtrlRight, kAltRight};
constexpr KeyForms kHomeKey{kHome, kHome, kCtrlHome, kAltHome};
constexpr KeyForms kEndKey{kEnd, kEnd, kCtrlEnd, kAltEnd};
constexpr KeyForms kPgUpKey{kPgUp, kPgUp, kCtrlPgUp, kAltPgUp};
constexpr KeyForms kPgDnKey{kPgDn, kPgDn, kCtrlPgDn, kAltPgDn};
constexpr KeyForms kInsKey{kIns, kIns, kCtrlIns, kAltIns};
constexpr KeyForms kDelKey{kDel, kDel, kCtrlDel, kAltDel};

// The final letter of CSI and SS3 cursor and function key sequences (xterm, VT220, tmux).
std::optional<KeyForms> LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return kUpKey;
    case 'B':
      return kDownKey;
    case 'C':
      return kRightKey;
    case 'D':
      return kLeftKey;
    case 'H':
      return kHomeKey;
    case 'F':
      return kEndKey;
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrow finals: CSI a..d with Shift, SS3 a..d with Ctrl.
std::optional<KeyForms> RxvtArrow(uint8_t final) {
  switch (final) {
    case 'a':
      return kUpKey;
    case 'b':
      return kDownKey;
    case 'c':
      return kRightKey;
    case 'd':
      return kLeftKey;
    default:
      return std::nullopt;
  }
}

// CSI n ~ (VT220, xterm, rxvt, Linux console, screen): the key of n and the modifiers that n itself implies
// (rxvt and the Linux console send Shift-F3 .. Shift-F10 as 25 .. 34).
struct NumberedKey {
  KeyForms forms;
  unsigned mods;
};

std::optional<NumberedKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return NumberedKey{kHomeKey, 0};
    case 2:
      return NumberedKey{kInsKey, 0};
    case 3:
      return NumberedKey{kDelKey, 0};
    case 4:
    case 8:
      return NumberedKey{kEndKey, 0};
    case 5:
      return NumberedKey{kPgUpKey, 0};
    case 6:
      return NumberedKey{kPgDnKey, 0};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return NumberedKey{FunctionKey(n - 10), 0};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return NumberedKey{FunctionKey(n - 11), 0};
    case 23:
      return NumberedKey{FunctionKey(11), 0};
    case 24:
      return NumberedKey{FunctionKey(12), 0};
    case 25:
      return NumberedKey{FunctionKey(3), kModShift};
    case 26:
      return NumberedKey{FunctionKey(4), kModShift};
    case 28:
      return NumberedKey{FunctionKey(5), kModShift};
    case 29:
      return NumberedKey{FunctionKey(6), kModShift};
    case 31:
      return NumberedKey{FunctionKey(7), kModShift};
    case 32:
      return NumberedKey{FunctionKey(8), kModShift};
    case 33:
      return NumberedKey{FunctionKey(9), kModShift};
    case 34:
      return NumberedKey{FunctionKey(10), kModShift};
    default:
      return std::nullopt;
  }
}

// Alt and a letter: the letter key's scan code.
constexpr std::array<KeyCode, 26> kAltLetters = {
    kAltA, kAltB, kAltC, kAltD, kAltE, kAltF, kAltG, kAltH, kAltI, kAltJ, kAltK, kAltL, kAltM,
    kAltN, kAltO, kAltP, kAltQ, kAltR, kAltS, kAltT, kAltU, kAltV, kAltW, kAltX, kAltY, kAltZ,
};

// Alt with a typed character: letters and digits have PC codes, nothing else does.
DecodedKey AltChar(char32_t c, size_t consumed) {
  if (IsAsciiLetter(c)) return Key(kAltLetters[AsciiLower(c) - 'a'], consumed);
  if (IsAsciiDigit(c)) return Key(AltDigit(static_cast<int>(c - '0')), consumed);
  return Swallow(consumed);
}

// kitty's private-use codes for the keypad, reported in its CSI-u form.
std::optional<DecodedKey> KittyKeypad(char32_t c, unsigned mods, size_t consumed);

// A character key with modifiers, as modifyOtherKeys (CSI 27;m;k~) and the CSI-u form report it.
DecodedKey CharKey(char32_t c, unsigned mods, size_t consumed) {
  if (auto keypad = KittyKeypad(c, mods, consumed)) return *keypad;
  switch (c) {
    case 13:
      if (mods & kModAlt) return Swallow(consumed);
      return Key((mods & kModCtrl) ? kCtrlEnter : kEnter, consumed);
    case 10:
      return Key(kCtrlEnter, consumed);
    case 9:
      if (mods == 0) return Key(kTab, consumed);
      return mods == kModShift ? Key(kShiftTab, consumed) : Swallow(consumed);
    case 27:
      return Key(kEsc, consumed);
    case 8:
    case 127:
      return Key(kBackspace, consumed);
    default:
      break;
  }
  if (mods & kModAlt) return AltChar(c, consumed);
  if (mods & kModCtrl) {
    if (IsAsciiLetter(c)) return Key(static_cast<KeyCode>(AsciiLower(c) - 'a' + 1), consumed);
    if (c >= '[' && c <= '_') return Key(static_cast<KeyCode>(c & 0x1F), consumed);
    return Swallow(consumed);
  }
  if (mods & kModShift) c = AsciiUpper(c);
  if (c == 0) return Swallow(consumed);
  if (c < 32) return Key(static_cast<KeyCode>(c), consumed);
  int code = UnicodeToCp437(c);
  return code > 0 ? Key(static_cast<KeyCode>(code), consumed) : Swallow(consumed);
}

std::optional<DecodedKey> KittyKeypad(char32_t c, unsigned mods, size_t consumed) {
  constexpr char32_t kKp0 = 57399;
  if (c < kKp0 || c > 57426) return std::nullopt;
  if (c <= kKp0 + 9) return CharKey(U'0' + (c - kKp0), mods, consumed);
  switch (c) {
    case 57409:
      return CharKey('.', mods, consumed);
    case 57410:
      return CharKey('/', mods, consumed);
    case 57411:
      return CharKey('*', mods, consumed);
    case 57412:
      return CharKey('-', mods, consumed);
    case 57413:
      return CharKey('+', mods, consumed);
    case 57414:
      return CharKey(13, mods, consumed);
    case 57415:
      return CharKey('=', mods, consumed);
    case 57416:
      return CharKey(',', mods, consumed);
    case 57417:
      return WithMods(kLeftKey, mods, consumed);
    case 57418:
      return WithMods(kRightKey, mods, consumed);
    case 57419:
      return WithMods(kUpKey, mods, consumed);
    case 57420:
      return WithMods(kDownKey, mods, consumed);
    case 57421:
      return WithMods(kPgUpKey, mods, consumed);
    case 57422:
      return WithMods(kPgDnKey, mods, consumed);
    case 57423:
      return WithMods(kHomeKey, mods, consumed);
    case 57424:
      return WithMods(kEndKey, mods, consumed);
    case 57425:
      return WithMods(kInsKey, mods, consumed);
    case 57426:
      return WithMods(kDelKey, mods, consumed);
    default:
      return Swallow(consumed);
  }
}

// The parameters of a sequence: numbers separated by ';', each with optional ':' sub-parameters of which
// only the first counts. A missing number is 0.
std::array<int, 4> ParseParams(std::string_view text) {
  std::array<int, 4> params{};
  size_t index = 0;
  bool inSub = false;
  for (char ch : text) {
    if (ch == ';') {
      if (++index >= params.size()) break;
      inSub = false;
    } else if (ch == ':') {
      inSub = true;
    } else if (ch >= '0' && ch <= '9' && !inSub) {
      params[index] = std::min(params[index] * 10 + (ch - '0'), 0x10FFFF);
    }
  }
  return params;
}

unsigned ModsFromParam(int param) { return param > 1 ? static_cast<unsigned>(param - 1) & kModMask : 0; }

// ESC [ ... : `start` indexes the '['. `extraMods` carries an Alt given as an ESC prefix.
DecodedKey DecodeCsi(std::string_view b, size_t start, bool noMoreBytes, unsigned extraMods) {
  size_t i = start + 1;
  // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
  if (i < b.size() && b[i] == '[') {
    if (i + 1 >= b.size()) return Unfinished(b.size(), noMoreBytes);
    uint8_t letter = static_cast<uint8_t>(b[i + 1]);
    if (letter >= 'A' && letter <= 'E') return WithMods(FunctionKey(letter - 'A' + 1), extraMods, i + 2);
    return Swallow(i + 2);
  }
  size_t paramStart = i;
  while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x30 && static_cast<uint8_t>(b[i]) <= 0x3F) ++i;
  size_t paramEnd = i;
  // '$' is rxvt's Shift final, never an intermediate in what a keyboard sends.
  while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) <= 0x2F &&
         b[i] != '$')
    ++i;
  if (i >= b.size()) {
    if (i - start > kMaxSequence) return Swallow(i);
    return Unfinished(b.size(), noMoreBytes);
  }
  uint8_t final = static_cast<uint8_t>(b[i]);
  if (!(final >= 0x40 && final <= 0x7E) && final != '$') return Swallow(i);  // broken off: keep the byte
  size_t consumed = i + 1;
  std::string_view paramText = b.substr(paramStart, paramEnd - paramStart);
  if (paramEnd != i) return Swallow(consumed);  // intermediates: nothing a key sends
  // Private parameters are replies (device attributes, mode reports) or mouse reports.
  if (!paramText.empty() && paramText[0] >= '<') return Swallow(consumed);
  std::array<int, 4> p = ParseParams(paramText);
  unsigned mods = ModsFromParam(p[1]) | extraMods;

  if (auto forms = LetterKey(final)) return WithMods(*forms, mods, consumed);
  if (auto forms = RxvtArrow(final)) return WithMods(*forms, mods | kModShift, consumed);
  switch (final) {
    case 'Z':
      return Key(kShiftTab, consumed);
    case '~':
      if (p[0] == 27) return CharKey(static_cast<char32_t>(p[2]), ModsFromParam(p[1]) | extraMods, consumed);
      [[fallthrough]];
    case '^':
    case '$':
    case '@': {
      auto key = TildeKey(p[0]);
      if (!key) return Swallow(consumed);
      unsigned rxvtMods = final == '^'   ? kModCtrl
                          : final == '$' ? kModShift
                          : final == '@' ? kModCtrl | kModShift
                                         : 0;
      return WithMods(key->forms, mods | key->mods | rxvtMods, consumed);
    }
    case 'u':
      return CharKey(static_cast<char32_t>(p[0]), mods, consumed);
    default:
      return Swallow(consumed);
  }
}

// The application keypad's SS3 finals. Every terminal measured sends plain digits with NumLock on, even in
// application mode, and these only for the keys' other half: so 'x' is the Up on the 8 key, not an 8, and
// a keypad arrow can never type into a number. The 5 key's middle half has no PC code.
struct KeypadKey {
  std::optional<KeyForms> forms;
  char32_t character = 0;
};

std::optional<KeypadKey> ApplicationKeypad(uint8_t final) {
  switch (final) {
    case 'M':
      return KeypadKey{std::nullopt, 13};
    case 'X':
      return KeypadKey{std::nullopt, '='};
    case 'j':
      return KeypadKey{std::nullopt, '*'};
    case 'k':
      return KeypadKey{std::nullopt, '+'};
    case 'l':
      return KeypadKey{std::nullopt, ','};
    case 'm':
      return KeypadKey{std::nullopt, '-'};
    case 'o':
      return KeypadKey{std::nullopt, '/'};
    case 'n':
      return KeypadKey{kDelKey};
    case 'p':
      return KeypadKey{kInsKey};
    case 'q':
      return KeypadKey{kEndKey};
    case 'r':
      return KeypadKey{kDownKey};
    case 's':
      return KeypadKey{kPgDnKey};
    case 't':
      return KeypadKey{kLeftKey};
    case 'u':
      return KeypadKey{};
    case 'v':
      return KeypadKey{kRightKey};
    case 'w':
      return KeypadKey{kHomeKey};
    case 'x':
      return KeypadKey{kUpKey};
    case 'y':
      return KeypadKey{kPgUpKey};
    default:
      return std::nullopt;
  }
}

// ESC O x: `start` indexes the 'O'. Nothing after "ESC O" is Alt-O.
DecodedKey DecodeSs3(std::string_view b, size_t start, bool noMoreBytes, unsigned extraMods) {
  size_t i = start + 1;
  if (i >= b.size()) return noMoreBytes ? Key(kAltO, b.size()) : NeedMore();
  size_t paramStart = i;
  while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x30 && static_cast<uint8_t>(b[i]) <= 0x3F) ++i;
  if (i >= b.size()) return i - start > kMaxSequence ? Swallow(i) : Unfinished(b.size(), noMoreBytes);
  uint8_t final = static_cast<uint8_t>(b[i]);
  size_t consumed = i + 1;
  if (!(final >= 0x40 && final <= 0x7E)) return Swallow(i);
  // Some terminals put the modifier alone after the O: ESC O 5 P.
  std::array<int, 4> p = ParseParams(b.substr(paramStart, i - paramStart));
  unsigned mods = ModsFromParam(p[1] ? p[1] : p[0]) | extraMods;
  if (auto forms = LetterKey(final)) return WithMods(*forms, mods, consumed);
  if (auto forms = RxvtArrow(final)) return WithMods(*forms, mods | kModCtrl, consumed);
  if (auto keypad = ApplicationKeypad(final)) {
    if (keypad->forms) return WithMods(*keypad->forms, mods, consumed);
    return keypad->character ? CharKey(keypad->character, mods, consumed) : Swallow(consumed);
  }
  return Swallow(consumed);
}

// The length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot start one.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The Alt key whose eight-bit form (the key's character with the top bit set) is `c`, or 0.
KeyCode MetaAlt(char32_t c) {
  if (c < 0xB0 || c > 0xFF) return 0;
  char32_t plain = c - 0x80;
  if (IsAsciiLetter(plain)) return kAltLetters[AsciiLower(plain) - 'a'];
  if (IsAsciiDigit(plain)) return AltDigit(static_cast<int>(plain - '0'));
  return 0;
}

// A UTF-8 character at `start`; the bytes before it belong to the key (an Alt ESC, then `alt` is set).
DecodedKey DecodeUtf8(std::string_view b, size_t start, bool noMoreBytes, bool alt) {
  uint8_t lead = static_cast<uint8_t>(b[start]);
  size_t len = Utf8Length(lead);
  if (len == 0) return Swallow(start + 1);
  char32_t cp = lead & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if (start + k >= b.size()) return Unfinished(b.size(), noMoreBytes);
    uint8_t cb = static_cast<uint8_t>(b[start + k]);
    if ((cb & 0xC0) != 0x80) return Swallow(start + k);
    cp = (cp << 6) | (cb & 0x3F);
  }
  size_t consumed = start + len;
  if (alt) return Swallow(consumed);
  int code = UnicodeToCp437(cp);
  DecodedKey d = code > 0 ? Key(static_cast<KeyCode>(code), consumed) : Swallow(consumed);
  d.metaAlt = MetaAlt(cp);
  return d;
}

DecodedKey DecodeEscape(std::string_view b, bool noMoreBytes, const KeyRules& rules) {
  if (b.size() == 1) return noMoreBytes ? Key(kEsc, 1) : NeedMore();
  uint8_t c = static_cast<uint8_t>(b[1]);
  if (c == '[') return DecodeCsi(b, 1, noMoreBytes, 0);
  if (c == 'O') return DecodeSs3(b, 1, noMoreBytes, 0);
  if (c == kEscByte) {
    // rxvt sends Alt with a cursor or function key as ESC before its sequence; otherwise these are two
    // presses of Esc, or Esc and a key joined by a multiplexer.
    if (rules.escJoinsNextKey) return Key(kEsc, 1);
    if (b.size() == 2) return noMoreBytes ? Key(kEsc, 1) : NeedMore();
    if (b[2] == '[') return DecodeCsi(b, 2, noMoreBytes, kModAlt);
    if (b[2] == 'O' && b.size() > 3) return DecodeSs3(b, 2, noMoreBytes, kModAlt);
    if (b[2] == 'O' && !noMoreBytes) return NeedMore();
    return Key(kEsc, 1);
  }
  if (c >= 0x80) return DecodeUtf8(b, 1, noMoreBytes, true);
  // Alt with a control key has no PC code: this is Esc, and a control key pressed soon after it (a
  // multiplexer sends the two at once).
  if (c < 0x20) return Key(kEsc, 1);
  if (c == 0x7F) return Swallow(2);
  return AltChar(c, 2);
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool noMoreBytes, const KeyStrings& terminalKeys,
                     const KeyRules& rules) {
  if (bytes.empty()) return NeedMore();
  // The longest of the terminal's own strings that the bytes begin with. A string the bytes are only the
  // start of goes to the tables, which wait for the rest of any sequence.
  const KeyString* best = nullptr;
  for (const KeyString& k : terminalKeys) {
    if (k.bytes.empty() || bytes.substr(0, k.bytes.size()) != k.bytes) continue;
    if (!best || k.bytes.size() > best->bytes.size()) best = &k;
  }
  if (best) return Key(best->key, best->bytes.size());
  uint8_t c = static_cast<uint8_t>(bytes[0]);
  if (c == kEscByte) return DecodeEscape(bytes, noMoreBytes, rules);
  if (c >= 0x80) return DecodeUtf8(bytes, 0, noMoreBytes, false);
  if (c == 0) return Swallow(1);  // Ctrl-Space: no PC code
  if (c == 0x7F) return Key(kBackspace, 1);
  return Key(c, 1);
}

bool IsAltCharacterKey(KeyCode key) {
  for (int d = 0; d <= 9; ++d)
    if (key == AltDigit(d)) return true;
  return std::find(kAltLetters.begin(), kAltLetters.end(), key) != kAltLetters.end();
}

DecodedKey ForScreen(DecodedKey d, bool text, KeyState& state) {
  if (d.status == DecodedKey::kKey && d.consumed > 1 && IsAltCharacterKey(d.key))
    state.altAsEighthBit = false;
  // Outside a text field no screen gives a Latin-1 letter a meaning of its own.
  if (state.altAsEighthBit && !text && d.metaAlt) {
    d.status = DecodedKey::kKey;
    d.key = d.metaAlt;
  }
  return d;
}

std::vector<KeyCode> DecodeKeys(std::string_view bytes, const KeyStrings& terminalKeys,
                                const KeyRules& rules) {
  std::vector<KeyCode> keys;
  KeyState state{rules.altAsEighthBit};
  while (!bytes.empty()) {
    DecodedKey d = ForScreen(DecodeKey(bytes, true, terminalKeys, rules), false, state);
    if (d.status == DecodedKey::kKey) keys.push_back(d.key);
    bytes.remove_prefix(d.consumed > 0 ? d.consumed : bytes.size());
  }
  return keys;
}
