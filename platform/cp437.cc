/*
 * Converts between CP437 bytes and Unicode, UTF-8 and ASCII. One table of 256 code points feeds
 * the Unicode and UTF-8 directions: the glyph bytes are computed from it at compile time, and the
 * reverse map is built from it on first use. The tables of strings are function statics as well,
 * so the references handed out stay valid after the call. Incoming UTF-8 runs through a single
 * decoder, FromUtf8, and its two public callers differ in whether a character without a CP437 form
 * is dropped or replaced.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace {

// clang-format off
constexpr std::array<char32_t, 256> kTable = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Each glyph's UTF-8 bytes, worked out when the program is built: nothing to make at start-up.
struct Utf8Glyph {
  // Three bytes are enough because the code points in kTable are all below 0x10000. There is no
  // closing zero, so readers must use size.
  char bytes[3];
  uint8_t size;
};

// U+00E9 becomes C3 A9 and U+2588 becomes E2 96 88. There is no four-byte form, so a code point
// from 0x10000 up must not be passed in.
constexpr Utf8Glyph EncodeUtf8(char32_t cp) {
  if (cp < 0x80) return {{static_cast<char>(cp), 0, 0}, 1};
  if (cp < 0x800) return {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))},
          3};
}

constexpr std::array<Utf8Glyph, 256> kUtf8 = [] {
  std::array<Utf8Glyph, 256> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = EncodeUtf8(kTable[i]);
  return t;
}();

// clang-format off
// ASCII stand-ins for codes 0-31 and 127-255, in code order.
constexpr char kAsciiLow[] = " @@****o#oO**!!*><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[] =
    "^"                                  // 127
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 128-159
    "aiounNao?--24!<>###|++++++|+++++"   // 160-191
    "++++-++++++++=+++++++++++++####"    // 192-222
    "#abGpSsmtFOOd8fen=+><()/~o..Vn2# ";  // 223-255
// clang-format on

static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 130);

std::array<std::string, 256> MakeAsciiTable() {
  std::array<std::string, 256> table;
  for (int b = 0; b < 256; ++b) {
    // Byte 176, for example, reads index 49 of the upper string, which is '#'.
    char c = b < 32 ? kAsciiLow[b] : b < 127 ? static_cast<char>(b) : kAsciiHigh[b - 127];
    table[static_cast<size_t>(b)] = std::string(1, c);
  }
  return table;
}

const std::array<std::string, 256>& Utf8Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (size_t i = 0; i < t.size(); ++i) t[i].assign(kUtf8[i].bytes, kUtf8[i].size);
    return t;
  }();
  return table;
}

const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    // Byte 0 is left out because it shares U+0020 with byte 32, and a space must come back as 32.
    // No code point therefore maps to 0.
    for (int i = 255; i >= 1; --i) t[kTable[i]] = static_cast<uint8_t>(i);
    t[U' '] = ' ';
    return t;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kTable[byte]; }

const std::string& Cp437ToUtf8(uint8_t byte) { return Utf8Table()[byte]; }

std::string Cp437StringToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Plain char may be signed; without the cast, bytes from 128 up could index before the table.
    const Utf8Glyph& g = kUtf8[static_cast<uint8_t>(c)];
    out.append(g.bytes, g.size);
  }
  return out;
}

int UnicodeToCp437(char32_t codePoint) {
  // Printable ASCII has the same code on both sides and needs no lookup. 127 is excluded because
  // CP437 shows U+2302 there, so U+007F gives -1, as do the control characters.
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  auto it = ReverseTable().find(codePoint);
  return it == ReverseTable().end() ? -1 : it->second;
}

namespace {

// UTF-8 to CP437: `standIn` for a character CP437 has no form for or a byte that is not UTF-8; without one
// (-1) those are left out.
std::string FromUtf8(std::string_view s, int standIn) {
  std::string out;
  auto missing = [&] {
    if (standIn >= 0) out.push_back(static_cast<char>(standIn));
  };
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    char32_t cp;
    int len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b >> 5) == 6) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b >> 4) == 14) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b >> 3) == 30) {
      // A well-formed four-byte character lies above 0xFFFF, where CP437 has nothing. Decoding it
      // anyway makes it count as one missing character instead of four.
      cp = b & 0x07;
      len = 4;
    } else {
      // A continuation byte with no lead byte before it, or a byte from 0xF8 up, which starts no
      // sequence here.
      missing();
      ++i;
      continue;
    }
    // The lead byte promises more bytes than are left. One missing character stands for the whole
    // remainder, and the loop below never reads past the end.
    if (i + len > s.size()) {
      missing();
      break;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      uint8_t cb = static_cast<uint8_t>(s[i + k]);
      if ((cb >> 6) != 2) {
        ok = false;
        break;
      }
      // E2 96 88 goes from 0x02 to 0x96 to 0x2588, which UnicodeToCp437 turns into byte 219.
      cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) {
      missing();
      // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: C3 41
      // gives one missing character and then 'A'.
      ++i;
      continue;
    }
    i += len;
    // A control character is its byte: the screen shows the PC's glyph for it.
    int code = standIn >= 0 && (cp < 0x20 || cp == 0x7F) ? static_cast<int>(cp) : UnicodeToCp437(cp);
    if (code >= 0)
      out.push_back(static_cast<char>(code));
    else
      missing();
  }
  return out;
}

}  // namespace

// Tabs, line ends and other control characters are dropped too, since UnicodeToCp437 has no code
// for them: "a", a tab and U+00E9 give the two bytes 0x61 and 0x82.
std::string Utf8ToCp437(std::string_view s) { return FromUtf8(s, -1); }

std::string Utf8ToCp437Shown(std::string_view s) { return FromUtf8(s, kStandIn); }

// Each byte gives exactly one character, so text replaced byte by byte keeps its columns.
const std::string& Cp437ToAscii(uint8_t byte) {
  static const std::array<std::string, 256> table = MakeAsciiTable();
  return table[byte];
}
