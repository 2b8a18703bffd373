// Saved games whose records hold the extremes of every field, walked through every editor and view: every
// screen draws, values that do not fit show their markers, and nothing but the edited regions changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

const int16_t kExtremes[] = {-32768, 32767, -1, 0, 20000, -20000, 255, 256};
constexpr int kExtremeCount = sizeof kExtremes / sizeof kExtremes[0];

// How a saved game's fields are filled: one value everywhere, or the extremes rotated so that every field
// meets every one of them on some planet.
struct Pattern {
  const char* name;
  int uniform;  // index into kExtremes, or -1 for the rotation
};

int16_t ValueFor(const Pattern& p, int record, int word) {
  return kExtremes[p.uniform >= 0 ? p.uniform : (record + word) % kExtremeCount];
}

void PutWord(uint8_t* at, int16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

demo::Bytes ExtremeSave(const Pattern& p) {
  demo::Bytes save = demo::Filler(demo::kDemoSaveSize, 77);
  // More letter-named records than the table holds; names with no zero byte at all.
  for (int i = 1; i <= kMaxPlanets + 3; ++i) {
    PlanetRecord r{};
    for (int b = 0; b < 12; ++b) r[b] = static_cast<uint8_t>(b == 0 ? 'A' + i % 26 : 0x80 + b + i);
    for (int w = 12; w + 1 < kPlanetRecordSize; w += 2) PutWord(&r[w], ValueFor(p, i, w / 2));
    demo::PutPlanet(save, i, r);
  }
  ResearchRecord research{};
  for (int w = 0; w + 1 < kResearchRecordSize; w += 2) PutWord(&research[w], ValueFor(p, 0, w / 2));
  demo::PutResearch(save, research);
  demo::PutReserves(save, p.uniform == 0 ? INT32_MIN : (p.uniform == 1 ? INT32_MAX : -1));
  for (int n = 1; n <= kDesignCount; ++n) {
    demo::DesignRecord d{};
    for (int b = 0; b < 24; ++b) d[b] = static_cast<uint8_t>('a' + (b + n) % 26);  // no name end
    for (int w = 24; w + 1 < kDesignRecordSize; w += 2) PutWord(&d[w], ValueFor(p, n, w / 2));
    demo::PutDesign(save, n, d);
  }
  return save;
}

// Remembers what was ever presented: whether a text screen showed a marker, and graphics frames.
class WatchingPresenter : public Presenter {
 public:
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen&) override {
    if (mode == ScreenMode::kGraphics) {
      ++graphicsFrames;
      return;
    }
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      std::string line = text.Text(row);
      if (line.find("*unknown*") != std::string::npos) sawUnknown = true;
      if (line.find('%') != std::string::npos) sawOverflow = true;
    }
  }
  void Pause(int) override {}
  int graphicsFrames = 0;
  bool sawUnknown = false, sawOverflow = false;
};

void Add(std::vector<KeyCode>& keys, std::initializer_list<KeyCode> more) { keys.insert(keys.end(), more); }
void Repeat(std::vector<KeyCode>& keys, int times, std::initializer_list<KeyCode> more) {
  for (int i = 0; i < times; ++i) Add(keys, more);
}

// Every view of every editor, the star map, the pick lists and the field editors, then a save of each.
std::vector<KeyCode> WalkEveryScreen() {
  std::vector<KeyCode> k;
  Add(k, {kEnter});  // planets
  for (KeyCode sort : {kAlt0, kAlt1, kAlt2, kAlt3, kAlt4, kAlt5, kAlt6, kAlt7, kAlt8, kAlt9})
    Add(k, {sort, kPgDn, kEnd, kRight, kLeft, kHome, kTab});
  for (int view = 0; view < 4; ++view) {
    Add(k, {view % 2 ? kAltQ : kAltD});
    Repeat(k, 30, {kDown});
    Add(k, {kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kEnd, kHome});
  }
  Add(k, {kF1,      kF2,  kF3,      kF4, kF5, kF6, kCtrlF6, kAltF6, kShiftF10, kShiftF10, kF11,
          kCtrlF11, kF12, kCtrlF12, '9', '&', ')', kAltC,   kDown,  kAltV,     kDel});
  Add(k, {'p', kEnter, ',', kEnter, '.', kEnter, '/', kEnter, kF9, kEnter, kF10, kEnter, kCtrlEnter, kEnter});
  Add(k, {kAltM, kDown, kDown, kUp, kEnter, kAltM, kEsc, kAltS, kEsc});
  Add(k, {kF1});  // ship designs
  for (int n = 1; n <= kDesignCount; ++n) {
    Add(k, {kEnter});  // record editing over every item, with the pick list on each
    for (int item = 0; item < 17; ++item) Add(k, {kLeft, kRight, kCtrlEnter, kEnd, kEsc, kDown});
    Add(k, {kEsc, 'e', kEnter, kAltP, kEnter, kDown});
  }
  Add(k, {kCtrlHome, kEnter, kRight, kEnter, kEsc});
  Add(k, {kF2, kEnter, kEnter});  // treasury and research
  for (int field = 0; field < 6; ++field) Add(k, {kDown, kEnter, kEnd, kPgUp, kEsc, kDel});
  Add(k, {kAltS, kEsc, kEsc, 'y'});
  return k;
}

struct ExtremeCase {
  Pattern pattern;
  bool oddTexts;  // data files without a zero byte: every text as long as it may be
};

void PrintTo(const ExtremeCase& c, std::ostream* os) {
  *os << c.pattern.name << (c.oddTexts ? " with long texts" : " with the demo texts");
}

class ExtremeValues : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeValues, EveryEditorAndViewDrawsAndSavesOnlyItsRegions) {
  const ExtremeCase& c = GetParam();
  TempDir dir;
  if (c.oddTexts) {
    dir.Write("STARMAP.EXE", demo::Bytes(232412 + 20000, 'S'));
    dir.Write("RESEARCH.LBX", demo::Bytes(5000, 'R'));
  } else {
    demo::WriteDemoGame(dir.Path());
  }
  const demo::Bytes save = ExtremeSave(c.pattern);
  dir.Write("X.GAM", save);

  ScriptedKeyboard keys;
  for (KeyCode key : WalkEveryScreen()) keys.Push(key);
  CountingSpeaker speaker;
  WatchingPresenter presenter;
  Console console(keys, speaker, presenter);
  Editor ed(console, SystemFileSystem());
  ed.directory = dir.Path();
  const MenuActions actions = EditorMenu();
  StartUp(ed, "X.GAM", actions);

  EXPECT_EQ(keys.Remaining(), 0u) << "the walk ended early";
  EXPECT_EQ(ed.save.planetCount, kMaxPlanets);
  EXPECT_GE(presenter.graphicsFrames, 2);
  EXPECT_TRUE(presenter.sawUnknown);
  EXPECT_TRUE(presenter.sawOverflow);

  const demo::Bytes after = dir.Read("X.GAM");
  ASSERT_EQ(after.size(), save.size());
  const auto same = [&](size_t from, size_t to) {
    return std::equal(save.begin() + from, save.begin() + to, after.begin() + from);
  };
  EXPECT_TRUE(same(kMaxPlanets * kPlanetRecordSize, kReservesOffset));
  EXPECT_TRUE(same(kReservesOffset + 4, kResearchOffset));
  EXPECT_TRUE(same(kResearchOffset + kResearchRecordSize, kDesignRegionOffset));
  EXPECT_TRUE(same(kMinSaveGameSize, save.size()));
}

std::vector<ExtremeCase> Cases() {
  std::vector<ExtremeCase> cases;
  for (Pattern p : {Pattern{"rotated", -1}, Pattern{"min", 0}, Pattern{"max", 1}, Pattern{"minus_one", 2}})
    for (bool odd : {false, true}) cases.push_back({p, odd});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Patterns, ExtremeValues, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ExtremeCase>& info) {
                           return std::string(info.param.pattern.name) +
                                  (info.param.oddTexts ? "_long_texts" : "_demo_texts");
                         });

}  // namespace
