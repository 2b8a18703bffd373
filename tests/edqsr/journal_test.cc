#include "edqsr/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "edqsr/save_game.h"
#include "support/faulty_fs.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

using Call = FaultyFileSystem::Call;
namespace fsys = std::filesystem;

void Overwrite(const std::string& path, const demo::Bytes& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);  // in place: same file
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A save of planets 1 and 2 cut off in the middle of its region, the journal left: made with the real code
// by cutting the region's write short and failing the put-back.
struct CutSave {
  TempDir dir;
  demo::Bytes old = demo::DemoSaveGame(1), fresh;
  std::string error;
  bool unsupported = false;  // the case cannot be made on this system
  CutSave() {
    dir.Write("S.GAM", old);
    FaultyFileSystem fs;
    SaveGame game;
    game.backup = false;
    LoadPlanets(game, fs, dir.File("S.GAM"));
    game.planets[1][60] ^= 0xFF;
    game.planets[2][60] ^= 0xFF;
    fs.ShortNth(Call::kWrite, 2, 100);  // the journal whole, the region's first 100 bytes
    fs.FailNth(Call::kWrite, 3, EIO);   // the put-back
    try {
      WritePlanets(game);
    } catch (const FileError& e) {
      error = e.Message();
    }
    CloseSaveGame(game);
    fresh = dir.Read("S.GAM");
  }
  std::string Load() {
    SaveGame game;
    LoadPlanets(game, SystemFileSystem(), dir.File("S.GAM"));
    std::string notice = game.loadNotice;
    CloseSaveGame(game);
    return notice;
  }
};

TEST(JournalTest, AFailedPutBackSaysTheFileMayBeDamagedAndTheNextLoadUndoesTheCutOffSave) {
  CutSave cut;
  ASSERT_NE(cut.fresh, cut.old);
  EXPECT_EQ(cut.error,
            "incomplete write (wrote 100 of 19872 bytes at offset 0); putting the old bytes back failed "
            "too (Input/output error): S.GAM may be damaged; the journal " +
                cut.dir.File("S.GAM.journal") + " is kept (the next start of edqsr settles it)");
  EXPECT_EQ(
      cut.Load(),
      "a save of S.GAM was cut off; S.GAM is as it was before that save: the changes of that save were not "
      "kept and must be made again");
  EXPECT_EQ(cut.dir.Read("S.GAM"), cut.old);
  EXPECT_FALSE(fsys::exists(cut.dir.File("S.GAM.journal")));
}

// A journal is played back only when it fits the file as it is now, byte for byte outside its regions and
// old-or-new inside them, and writes only inside the records a save writes. A save that had wholly reached
// the file is kept. Anything else is left alone, the file untouched, with what to do about it.
TEST(JournalTest, OnlyAJournalThatFitsTheFileIsPlayedBack) {
  const std::string left =
      "; it was left alone and S.GAM was not changed. S.GAM cannot be saved while "
      "S.GAM.journal is there: move S.GAM.journal away or remove it, if the file is as you "
      "want it";
  const std::string earlier =
      "S.GAM.journal belongs to an earlier state of S.GAM (the file was changed or replaced since that "
      "save)" +
      left;
  auto rewrite = [](CutSave& c, const std::function<void(Journal&)>& change) {
    Journal j;
    ASSERT_TRUE(DecodeJournal(c.dir.Read("S.GAM.journal"), j));
    change(j);
    c.dir.Write("S.GAM.journal", EncodeJournal(j));
  };
  struct Case {
    const char* what;
    std::function<void(CutSave&)> change;
    std::string notice;  // "" with the journal gone and the file kept as it is
    bool journalGone = false;
  };
  const Case cases[] = {
      {"cut off", [](CutSave& c) { fsys::resize_file(c.dir.File("S.GAM.journal"), 100); },
       "S.GAM.journal is damaged or not a journal of this program" + left},
      {"one byte changed",
       [](CutSave& c) {
         demo::Bytes j = c.dir.Read("S.GAM.journal");
         j[90] ^= 1;
         c.dir.Write("S.GAM.journal", j);
       },
       "S.GAM.journal is damaged or not a journal of this program" + left},
      {"the game saved one of its regions since",
       [](CutSave& c) {
         c.fresh[61] ^= 0x0F;
         Overwrite(c.dir.File("S.GAM"), c.fresh);
       },
       earlier},
      {"the game saved elsewhere since (a stale journal)",
       [](CutSave& c) {
         c.fresh[30000] ^= 0x0F;
         Overwrite(c.dir.File("S.GAM"), c.fresh);
       },
       earlier},
      {"another file at the name",
       [](CutSave& c) {
         c.dir.Write("NEW", c.fresh);
         fsys::rename(c.dir.File("NEW"), c.dir.File("S.GAM"));
       },
       earlier},
      {"a good checksum, a write outside the records",
       [&](CutSave& c) {
         rewrite(c, [](Journal& j) {
           JournalRegion r;
           r.offset = 55000;
           r.oldBytes = {0, 0};
           r.newBytes = {1, 2};
           j.regions.push_back(r);
         });
       },
       "S.GAM.journal would write outside the records of a saved game" + left},
      {"a link to another file",
       [](CutSave& c) {
         fsys::rename(c.dir.File("S.GAM.journal"), c.dir.File("ELSEWHERE"));
         std::error_code refused;  // a system without links for everyone
         fsys::create_symlink(c.dir.File("ELSEWHERE"), c.dir.File("S.GAM.journal"), refused);
         c.unsupported = static_cast<bool>(refused);
       },
       "S.GAM.journal is a link, not a journal of this program" + left},
      {"a second name of another file",
       [](CutSave& c) {
         fsys::rename(c.dir.File("S.GAM.journal"), c.dir.File("ELSEWHERE"));
         std::error_code refused;
         fsys::create_hard_link(c.dir.File("ELSEWHERE"), c.dir.File("S.GAM.journal"), refused);
         c.unsupported = static_cast<bool>(refused);
       },
       "S.GAM.journal is a second name of another file, not a journal of this program" + left},
      {"the save had reached the file whole",
       [](CutSave& c) {
         Journal j;
         ASSERT_TRUE(DecodeJournal(c.dir.Read("S.GAM.journal"), j));
         c.fresh = c.old;
         std::copy(j.regions[0].newBytes.begin(), j.regions[0].newBytes.end(), c.fresh.begin());
         Overwrite(c.dir.File("S.GAM"), c.fresh);
       },
       "", true},
      {"empty", [](CutSave& c) { c.dir.Write("S.GAM.journal", {}); }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CutSave cut;
    c.change(cut);
    if (cut.unsupported) continue;
    const demo::Bytes file = cut.dir.Read("S.GAM"), journal = cut.dir.Read("S.GAM.journal");
    EXPECT_EQ(cut.Load(), c.notice);
    EXPECT_EQ(cut.dir.Read("S.GAM"), file);
    EXPECT_EQ(fsys::exists(fsys::symlink_status(cut.dir.File("S.GAM.journal"))), !c.journalGone);
    if (!c.journalGone) {
      EXPECT_EQ(cut.dir.Read("S.GAM.journal"), journal);
    }
    if (fsys::exists(cut.dir.File("ELSEWHERE"))) {
      EXPECT_EQ(cut.dir.Read("ELSEWHERE"), journal);
    }
  }
}

}  // namespace
