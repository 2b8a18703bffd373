#include "platform/console_keys.h"

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace {

using E = ConsoleKeyEvent;
constexpr uint32_t kAlt = E::kLeftAlt;
constexpr uint32_t kCtrl = E::kLeftCtrl;
constexpr uint32_t kShift = E::kShift;
constexpr uint32_t kGrey = E::kEnhanced;
constexpr uint32_t kNum = E::kNumLock;
constexpr uint32_t kAltGr = E::kRightAlt | E::kLeftCtrl;

struct Case {
  uint16_t vk, scan;
  char16_t ch;
  uint32_t state;
  KeyCode code;
};

std::string Describe(const Case& c) {
  return "vk " + std::to_string(c.vk) + " scan " + std::to_string(c.scan) + " char " +
         std::to_string(int(c.ch)) + " state " + std::to_string(c.state);
}

// clang-format off
// Events as the console reports them for a US layout (virtual key, scan code, character, state).
const Case kEveryCode[] = {
  {0x08, 0x0E, 8, 0, kBackspace},          {0x09, 0x0F, 9, 0, kTab},
  {0x0D, 0x1C, 10, kCtrl, kCtrlEnter},     {0x0D, 0x1C, 13, 0, kEnter},
  {'Q', 0x10, 17, kCtrl, kCtrlQ},          {'Y', 0x15, 25, kCtrl, kCtrlY},
  {0x1B, 0x01, 27, 0, kEsc},               {0x09, 0x0F, 0, kShift, kShiftTab},
  {'Q', 0x10, 'q', kAlt, kAltQ},           {'E', 0x12, 'e', kAlt, kAltE},
  {'P', 0x19, 'p', kAlt, kAltP},           {'S', 0x1F, 's', kAlt, kAltS},
  {'D', 0x20, 'd', kAlt, kAltD},           {'C', 0x2E, 'c', kAlt, kAltC},
  {'V', 0x2F, 'v', kAlt, kAltV},           {'M', 0x32, 'm', E::kRightAlt, kAltM},
  {0x70, 0x3B, 0, 0, kF1},                 {0x71, 0x3C, 0, 0, kF2},
  {0x72, 0x3D, 0, 0, kF3},                 {0x73, 0x3E, 0, 0, kF4},
  {0x74, 0x3F, 0, 0, kF5},                 {0x75, 0x40, 0, 0, kF6},
  {0x78, 0x43, 0, 0, kF9},                 {0x79, 0x44, 0, 0, kF10},
  {0x7A, 0x57, 0, 0, kF11},                {0x7B, 0x58, 0, 0, kF12},
  {0x24, 0x47, 0, kGrey, kHome},           {0x26, 0x48, 0, kGrey, kUp},
  {0x21, 0x49, 0, kGrey, kPgUp},           {0x25, 0x4B, 0, kGrey, kLeft},
  {0x27, 0x4D, 0, kGrey, kRight},          {0x23, 0x4F, 0, kGrey, kEnd},
  {0x28, 0x50, 0, kGrey, kDown},           {0x22, 0x51, 0, kGrey, kPgDn},
  {0x2D, 0x52, 0, kGrey, kIns},            {0x2E, 0x53, 0, kGrey, kDel},
  {0x79, 0x44, 0, kShift, kShiftF10},      {0x75, 0x40, 0, kCtrl, kCtrlF6},
  {0x75, 0x40, 0, kAlt, kAltF6},           {0x25, 0x4B, 0, kGrey | kCtrl, kCtrlLeft},
  {0x27, 0x4D, 0, kGrey | kCtrl, kCtrlRight}, {0x23, 0x4F, 0, kGrey | kCtrl, kCtrlEnd},
  {0x22, 0x51, 0, kGrey | kCtrl, kCtrlPgDn},  {0x24, 0x47, 0, kGrey | kCtrl, kCtrlHome},
  {'1', 0x02, '1', kAlt, kAlt1},           {'2', 0x03, '2', kAlt, kAlt2},
  {'3', 0x04, '3', kAlt, kAlt3},           {'4', 0x05, '4', kAlt, kAlt4},
  {'5', 0x06, '5', kAlt, kAlt5},           {'6', 0x07, '6', kAlt, kAlt6},
  {'7', 0x08, '7', kAlt, kAlt7},           {'8', 0x09, '8', kAlt, kAlt8},
  {'9', 0x0A, '9', kAlt, kAlt9},           {'0', 0x0B, '0', kAlt, kAlt0},
  {0x21, 0x49, 0, kGrey | E::kRightCtrl, kCtrlPgUp},
  {0x7A, 0x57, 0, kCtrl, kCtrlF11},        {0x7B, 0x58, 0, kCtrl, kCtrlF12},
  {0x7A, 0x57, 0, kShift, kShiftF11},      {0x7B, 0x58, 0, kAlt, kAltF12},
  {0x26, 0x48, 0, kGrey | kAlt, kAltUp},   {0x2E, 0x53, 0, kGrey | kCtrl, kCtrlDel},
  {'W', 0x11, 'w', kAlt, kAltW},           {'R', 0x13, 'r', kAlt, kAltR},
  {'T', 0x14, 't', kAlt, kAltT},           {'Y', 0x15, 'y', kAlt, kAltY},
  {'U', 0x16, 'u', kAlt, kAltU},           {'I', 0x17, 'i', kAlt, kAltI},
  {'O', 0x18, 'o', kAlt, kAltO},           {'A', 0x1E, 'a', kAlt, kAltA},
  {'F', 0x21, 'f', kAlt, kAltF},           {'G', 0x22, 'g', kAlt, kAltG},
  {'H', 0x23, 'h', kAlt, kAltH},           {'J', 0x24, 'j', kAlt, kAltJ},
  {'K', 0x25, 'k', kAlt, kAltK},           {'L', 0x26, 'l', kAlt, kAltL},
  {'Z', 0x2C, 'z', kAlt, kAltZ},           {'X', 0x2D, 'x', kAlt, kAltX},
  {'B', 0x30, 'b', kAlt, kAltB},           {'N', 0x31, 'n', kAlt, kAltN},
  {0x76, 0x41, 0, 0, kF7},                 {0x77, 0x42, 0, 0, kF8},
  {0x70, 0x3B, 0, kShift, kShiftF1},       {0x71, 0x3C, 0, kShift, ScanKey(0x55)},
  {0x72, 0x3D, 0, kShift, ScanKey(0x56)},       {0x73, 0x3E, 0, kShift, ScanKey(0x57)},
  {0x74, 0x3F, 0, kShift, ScanKey(0x58)},       {0x75, 0x40, 0, kShift, ScanKey(0x59)},
  {0x76, 0x41, 0, kShift, ScanKey(0x5A)},       {0x77, 0x42, 0, kShift, ScanKey(0x5B)},
  {0x78, 0x43, 0, kShift, ScanKey(0x5C)},       {0x7B, 0x58, 0, kShift, kShiftF12},
  {0x70, 0x3B, 0, kCtrl, kCtrlF1},         {0x71, 0x3C, 0, kCtrl, ScanKey(0x5F)},
  {0x72, 0x3D, 0, kCtrl, ScanKey(0x60)},         {0x73, 0x3E, 0, kCtrl, ScanKey(0x61)},
  {0x74, 0x3F, 0, kCtrl, ScanKey(0x62)},         {0x76, 0x41, 0, kCtrl, ScanKey(0x64)},
  {0x77, 0x42, 0, kCtrl, ScanKey(0x65)},         {0x78, 0x43, 0, kCtrl, ScanKey(0x66)},
  {0x79, 0x44, 0, kCtrl, kCtrlF10},        {0x70, 0x3B, 0, kAlt, kAltF1},
  {0x71, 0x3C, 0, kAlt, ScanKey(0x69)},           {0x72, 0x3D, 0, kAlt, ScanKey(0x6A)},
  {0x73, 0x3E, 0, kAlt, ScanKey(0x6B)},           {0x74, 0x3F, 0, kAlt, ScanKey(0x6C)},
  {0x76, 0x41, 0, kAlt, ScanKey(0x6E)},           {0x77, 0x42, 0, kAlt, ScanKey(0x6F)},
  {0x78, 0x43, 0, kAlt, ScanKey(0x70)},           {0x79, 0x44, 0, kAlt, kAltF10},
  {0x7A, 0x57, 0, kAlt, kAltF11},
  // Typed characters: as code page 437, whatever the shift state.
  {'E', 0x12, 'e', 0, 'e'},                {'E', 0x12, 'E', kShift, 'E'},
  {0xBF, 0x35, '?', kShift, '?'},          {0x20, 0x39, ' ', 0, ' '},
  {0xDE, 0x28, u'\u00e9', 0, 130},         {'A', 0x1E, u'\u00c4', E::kCapsLock, 142},
};

// The keypad: cursor keys without Num Lock, digits with it, cursor keys again with Ctrl; Alt composes.
const Case kKeypad[] = {
  {0x24, 0x47, 0, 0, kHome},               {0x26, 0x48, 0, kShift, kUp},
  {0x22, 0x51, 0, kCtrl, kCtrlPgDn},       {0x2E, 0x53, 0, 0, kDel},
  {0x67, 0x47, '7', kNum, '7'},            {0x60, 0x52, '0', kNum, '0'},
  {0x6E, 0x53, '.', kNum, '.'},            {0x6A, 0x37, '*', kNum, '*'},
  {0x67, 0x47, 0, kNum | kCtrl, kCtrlHome}, {0x61, 0x4F, 0, kNum | kCtrl, kCtrlEnd},
  {0x64, 0x4B, 0, kNum | kCtrl, kCtrlLeft}, {0x69, 0x49, 0, kNum | kCtrl, kCtrlPgUp},
  {0x0D, 0x1C, 13, kGrey, kEnter},         {0x0D, 0x1C, 10, kGrey | kCtrl, kCtrlEnter},
  {0x6F, 0x35, '/', kGrey, '/'},
  {0x24, 0x47, 0, kAlt, 0},                {0x67, 0x47, 0, kNum | kAlt, 0},  // Alt held: a code being typed
  {0x12, 0x38, u'\u2592', kNum, 177},      // ... which arrives as Alt goes up (the event is a key-up)
};

// AltGr layouts: Right Alt is reported with Left Ctrl; what it types is a character, never Ctrl or Alt.
const Case kAltGrCases[] = {
  {'Q', 0x10, '@', kAltGr, '@'},           {'E', 0x12, u'\u20ac', kAltGr, 0},  // no euro sign in CP437
  {'2', 0x03, u'\u00b2', kAltGr, 253},     {0xDB, 0x0C, '\\', kAltGr, '\\'},
  {'S', 0x1F, 0, kAltGr, 0},               // nothing typed: no Ctrl-S and no Alt-S either
  {0x7B, 0x58, 0, kAltGr, kAltF12},        // function keys keep their codes
};

// Layouts move letters; Alt and Ctrl follow the letter, not the key's place.
const Case kOtherLayout[] = {
  {'A', 0x10, 'a', kAlt, kAltA},           {'Q', 0x1E, 'q', kAlt, kAltQ},
  {'Q', 0x1E, 17, kCtrl, kCtrlQ},          {'Y', 0x2C, 'y', kAlt, kAltY},
  {'Z', 0x15, 'z', kAlt, kAltZ},
};

// Nothing to report: modifiers alone, keys going up, characters beyond code page 437.
const Case kNothing[] = {
  {0x10, 0x2A, 0, kShift, 0},              {0x11, 0x1D, 0, kCtrl, 0},
  {0x12, 0x38, 0, kAlt, 0},                {0x14, 0x3A, 0, E::kCapsLock, 0},
  {0x5B, 0x5B, 0, kGrey, 0},               {0x90, 0x45, 0, kNum, 0},
  {0, 0, 0xD83D, 0, 0},                    {0, 0, u'\u4e2d', 0, 0},
  {0x0D, 0x1C, 13, kAlt, 0},
};
// clang-format on

ConsoleKeyEvent EventOf(const Case& c, bool keyDown) {
  ConsoleKeyEvent e;
  e.keyDown = keyDown;
  e.virtualKey = c.vk;
  e.scanCode = c.scan;
  e.character = c.ch;
  e.controlState = c.state;
  return e;
}

void Check(const Case* begin, const Case* end, bool keyDown = true) {
  for (const Case* c = begin; c != end; ++c)
    EXPECT_EQ(ConsoleKeyCode(EventOf(*c, keyDown)), c->code) << Describe(*c) << " expected " << c->code;
}

TEST(ConsoleKeys, EveryCodeOfTheKeyTablesFromItsEvent) {
  Check(std::begin(kEveryCode), std::end(kEveryCode));
  // The table leaves no named key out.
  for (const KeyName& k : KeyNames()) {
    bool found = false;
    for (const Case& c : kEveryCode) found = found || c.code == k.code;
    EXPECT_TRUE(found) << k.name << " has no event in the table";
  }
}

TEST(ConsoleKeys, KeypadGivesCursorKeysOrDigitsAndComposesWithAlt) {
  Check(std::begin(kKeypad), std::end(kKeypad) - 1);
  Check(std::end(kKeypad) - 1, std::end(kKeypad), false);
}

TEST(ConsoleKeys, AltGrTypesCharacters) { Check(std::begin(kAltGrCases), std::end(kAltGrCases)); }

TEST(ConsoleKeys, AltAndCtrlFollowTheLayoutsLetters) {
  Check(std::begin(kOtherLayout), std::end(kOtherLayout));
}

TEST(ConsoleKeys, ModifiersKeyUpsAndForeignCharactersGiveNothing) {
  Check(std::begin(kNothing), std::end(kNothing));
  for (const Case& c : kEveryCode)
    EXPECT_EQ(ConsoleKeyCode(EventOf(c, false)), 0) << Describe(c) << " going up";
  // Alt going up is something only when it brings a character.
  EXPECT_EQ(ConsoleKeyCode(EventOf({0x12, 0x38, 0, 0, 0}, false)), 0);
}

// The console's mouse events give what the terminal's report of the same act gives: the same key, on the
// same cell.
TEST(ConsoleKeys, MouseEventsAreTheTerminalsReports) {
  using M = ConsoleMouseEvent;
  constexpr uint32_t kLeft = M::kLeftButton, kRight = 0x0002;
  constexpr uint32_t kWheelUp = 120u << 16, kWheelDown = static_cast<uint32_t>(-120) << 16;
  struct MouseCase {
    int x, y;
    uint32_t buttons, state, flags, before;
    const char* sgr;  // the terminal's report of the same act, "" for none it would act on
    KeyCode key;
  };
  // clang-format off
  const MouseCase cases[] = {
    {11, 2, kLeft, 0, 0, 0, "\x1b[<0;12;3M", kClick},                 // the left button goes down
    {11, 2, kLeft, 0, M::kDoubleClick, 0, "\x1b[<0;12;3M", kClick},   // its second press of a double click
    {0, 0, kLeft, kNum, 0, 0, "\x1b[<0;1;1M", kClick},                // Num Lock is no modifier
    {79, 24, kLeft | kRight, 0, 0, kRight, "\x1b[<0;80;25M", kClick}, // left down while right is held
    {11, 2, 0, 0, 0, kLeft, "", 0},                                   // the left button goes up
    {11, 2, kLeft | kRight, 0, 0, kLeft, "", 0},                      // right goes down, left still held
    {11, 2, kRight, 0, 0, 0, "", 0},                                  // the right button
    {11, 2, kLeft, 0, M::kMoved, kLeft, "", 0},                       // a drag
    {11, 2, kLeft, kShift, 0, 0, "\x1b[<4;12;3M", 0},                 // Shift: selecting
    {11, 2, kLeft, E::kLeftCtrl, 0, 0, "\x1b[<16;12;3M", 0},
    {11, 2, kLeft, E::kRightAlt, 0, 0, "\x1b[<8;12;3M", 0},
    {9, 4, kWheelUp, 0, M::kWheeled, 0, "\x1b[<64;10;5M", kUp},       // the wheel away from the user
    {9, 4, kWheelDown, 0, M::kWheeled, 0, "\x1b[<65;10;5M", kDown},
    {9, 4, kWheelDown | kLeft, 0, M::kWheeled, kLeft, "\x1b[<65;10;5M", kDown},  // with a button held
    {9, 4, kWheelUp, kShift, M::kWheeled, 0, "\x1b[<68;10;5M", 0},
    {9, 4, kWheelUp, 0, M::kHorizontalWheeled, 0, "", 0},
  };
  // clang-format on
  for (const MouseCase& c : cases) {
    M e;
    e.x = c.x;
    e.y = c.y;
    e.buttonState = c.buttons;
    e.controlState = c.state;
    e.eventFlags = c.flags;
    const MouseReport r = ConsoleMouseReport(e, c.before);
    const std::string what = "at " + std::to_string(c.x) + "," + std::to_string(c.y) + " buttons " +
                             std::to_string(c.buttons) + " flags " + std::to_string(c.flags);
    EXPECT_EQ(KeyOfMouse(r), c.key) << what;
    if (*c.sgr == '\0') continue;
    const MouseReport t = DecodeMouse(c.sgr, false);
    EXPECT_EQ(r.button, t.button) << what;
    EXPECT_EQ(ScreenCellOf(r, ScreenView()), ScreenCellOf(t, ScreenView())) << what;
  }
}

}  // namespace
