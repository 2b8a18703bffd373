// The planet editor's save: what reaches the file, what the screen says meanwhile, and a failing disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_editor.h"
#include "edqsr/planets/planet_record.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/faulty_fs.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

namespace pf = planet_field;

// Keeps what row 14, columns 25-38 showed each time the screen reached the terminal.
class NoticePresenter : public Presenter {
 public:
  struct Seen {
    std::string text;
    bool blink;
    bool pause;
  };
  void Present(ScreenMode, const TextScreen& s, const GraphicsScreen&) override { Keep(s, false); }
  // A pause brings no screen with it, so the one last presented is read again; a pause before any
  // Present only sets the time.
  void Pause(int ms) override {
    pauseMs = ms;
    if (last) Keep(*last, true);
  }
  bool Saw(const std::string& text, bool blink, bool pause) const {
    for (const Seen& s : seen)
      if (s.text == text && s.blink == blink && s.pause == pause) return true;
    return false;
  }
  std::vector<Seen> seen;
  int pauseMs = 0;

 private:
  // Holds a pointer, not a copy, so a later Pause reads the text as it stands at that moment. The
  // blink is judged by the first cell of the notice alone.
  void Keep(const TextScreen& s, bool pause) {
    last = &s;
    seen.push_back({s.Text(14, 25, 14), s.At(14, 25).blink, pause});
  }
  const TextScreen* last = nullptr;
};

// An editor on a real temporary file, read and written through a file system that can be told to
// fail. The keys, speaker, presenter and file system are declared before the console and editor
// that use them, so they are built first and destroyed last.
struct SaveFixture {
  SaveFixture() : console(keys, speaker, presenter), ed(console, fs) {
    original = demo::DemoSaveGame(2);
    dir.Write("game2.gam", original);
    LoadStaticTables(ed.tables);
    LoadPlanets(ed.save, fs, dir.File("game2.gam"));
    ListWindow& w = ed.planetList;
    w.Place(kPlanetListPlace);
    w.itemCount = ed.save.planetCount;
    w.currentItem = 1;
  }
  // False means the keys ran out with the editor still open, true that it returned. Other
  // exceptions, such as a FileError, pass through to the test.
  bool Run(std::initializer_list<KeyCode> k, std::string_view typed = "",
           std::initializer_list<KeyCode> after = {}) {
    keys.Push(k);
    keys.Type(typed);
    keys.Push(after);
    try {
      RunPlanetEditor(ed, ed.planetList);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  std::vector<uint8_t> Bytes() const { return dir.Read("game2.gam"); }
  // The file image with one 16-bit field of planet n set.
  std::vector<uint8_t> With(std::vector<uint8_t> bytes, int n, Field f, int value) const {
    // Records lie end to end from byte 0, low byte first: the owner of planet 2, at offset 54, is
    // at 184 + 54 = 238 and 239.
    const size_t at = static_cast<size_t>(n - 1) * 184 + static_cast<size_t>(f.offset);
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    return bytes;
  }

  TempDir dir;
  FaultyFileSystem fs;
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  NoticePresenter presenter;
  Console console;
  Editor ed;
  std::vector<uint8_t> original;
};

TEST(PlanetSave, WritesOnlyTheChangedFieldsAndSaysSo) {
  SaveFixture fx;
  ASSERT_EQ(fx.ed.save.planetCount, 108);
  const int oldPop = GetPlanetField(fx.ed.save.planets[2], pf::kActualPop);
  // If the demo value were already 4321, the file compare could not tell a write from none.
  ASSERT_NE(oldPop, 4321);

  EXPECT_FALSE(fx.Run({kDown, 'p', kCtrlY}, "4321", {kEnter, kF6}));
  EXPECT_EQ(fx.Bytes(), fx.original) << "nothing is written before Alt-S";
  std::vector<uint8_t> expected = fx.With(fx.original, 2, pf::kActualPop, 4321);
  // The value is taken from the edited record, so the file must hold whatever F6 left in memory.
  const int gate = GetPlanetField(fx.ed.save.planets[2], pf::kStargate);
  expected = fx.With(expected, 2, pf::kStargate, gate);

  fx.presenter.seen.clear();
  // Presents the screen at each write call, so the notice is caught while the save is still under
  // way.
  fx.fs.onCall = [&](FaultyFileSystem::Call call, int) {
    if (call == FaultyFileSystem::Call::kWrite)
      fx.presenter.Present(ScreenMode::kText, fx.console.Text(), {});
  };
  EXPECT_FALSE(fx.Run({kAltS}));
  EXPECT_EQ(fx.Bytes(), expected);
  EXPECT_TRUE(fx.presenter.Saw("Saving File...", true, false));
  EXPECT_TRUE(fx.presenter.Saw("File Saved....", false, true));
  EXPECT_GT(fx.presenter.pauseMs, 0);
  EXPECT_LT(fx.presenter.pauseMs, 1000);

  // The panel is back over the notice; row 1 shows the last record written; the raw view the loaded bytes.
  EXPECT_EQ(RowUtf8(fx.console.Text(), 14, 25, 14), "t planets/c=CT");
  // Planet 108 is the last record: 107 * 184 + 1 = 19,689, counted from 1, although only planet 2
  // was changed.
  EXPECT_EQ(fx.ed.save.lastRecordPosition, 1 + 184 * 107);
  EXPECT_EQ(RowUtf8(fx.console.Text(), 1, 11, 9), "{ 19,689}");
  // A run that ends by running out of keys leaves the list's starting position alone, so one Down
  // leads to planet 2 again.
  EXPECT_FALSE(fx.Run({kDown, kAltD}));
  auto cell = [](int b) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b);
    return b == 0 ? std::string("··") : std::string(hex);
  };
  EXPECT_EQ(RowUtf8(fx.console.Text(), 5, 27, 4), cell(oldPop & 0xFF) + cell((oldPop >> 8) & 0xFF));
}

// The edit lives in the editor's save data, not in the run, so a second run that changes nothing
// itself still writes it.
TEST(PlanetSave, LeavingKeepsChangesForALaterSave) {
  SaveFixture fx;
  EXPECT_TRUE(fx.Run({kEnd, kDel, kEsc}));
  EXPECT_EQ(fx.Bytes(), fx.original);
  EXPECT_EQ(GetPlanetField(fx.ed.save.planets[108], pf::kActualPop), 0);
  EXPECT_FALSE(fx.Run({kAltS}));
  EXPECT_EQ(fx.Bytes(), fx.With(fx.original, 108, pf::kActualPop, 0));
}

// Calls the editor directly because the FileError has to reach the test. The notice stays on
// screen and no pause follows, since the exception leaves before either the second notice or the
// redraw.
TEST(PlanetSave, AFailingWriteEndsTheSaveWithoutSayingSaved) {
  SaveFixture fx;
  fx.fs.FailNth(FaultyFileSystem::Call::kWrite, 1, ENOSPC);
  fx.keys.Push({kF12, kAltS});
  EXPECT_THROW(RunPlanetEditor(fx.ed, fx.ed.planetList), FileError);
  EXPECT_EQ(fx.Bytes(), fx.original);
  EXPECT_FALSE(fx.presenter.Saw("File Saved....", false, false));
  EXPECT_FALSE(fx.presenter.Saw("File Saved....", false, true));
  EXPECT_EQ(fx.presenter.pauseMs, 0);
  EXPECT_EQ(fx.console.Text().Text(14, 25, 14), "Saving File...");
}

}  // namespace
