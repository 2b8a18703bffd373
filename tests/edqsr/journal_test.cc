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

// A save of planet 1 cut off after its region was written, the journal left: made with the real code by
// failing the removal of the journal and the put-back write.
struct CutSave {
  TempDir dir;
  demo::Bytes old = demo::DemoSaveGame(1), fresh;
  std::string error;
  CutSave() {
    dir.Write("S.GAM", old);
    FaultyFileSystem fs;
    SaveGame game;
    game.backup = false;
    LoadPlanets(game, fs, dir.File("S.GAM"));
    game.planets[1][60] ^= 0xFF;
    fs.FailNth(Call::kRemove, 1, EACCES);  // the journal stays
    fs.FailNth(Call::kWrite, 3, EIO);      // journal, region, then the put-back fails
    try {
      WritePlanets(game);
    } catch (const FileError& e) {
      error = e.Message();
    }
    CloseSaveGame(game);
    fresh = dir.Read("S.GAM");
  }
  std::string Load(SaveGame& game) {
    LoadPlanets(game, SystemFileSystem(), dir.File("S.GAM"));
    std::string notice = game.loadNotice;
    CloseSaveGame(game);
    return notice;
  }
};

TEST(JournalTest, AFailedPutBackSaysTheFileMayBeDamagedAndTheNextLoadRepairsIt) {
  CutSave cut;
  ASSERT_NE(cut.fresh, cut.old);
  EXPECT_EQ(cut.error,
            "cannot remove the journal " + cut.dir.File("S.GAM.journal") +
                " (Permission denied); putting the old bytes back failed too (Input/output error): "
                "S.GAM may be damaged; the backup is not made, the journal " +
                cut.dir.File("S.GAM.journal") + " (the next start of edqsr plays it back)");
  SaveGame game;
  EXPECT_EQ(cut.Load(game),
            "a save of S.GAM that was cut off was undone from S.GAM.journal; the file is as it was before");
  EXPECT_EQ(cut.dir.Read("S.GAM"), cut.old);
  EXPECT_FALSE(fsys::exists(cut.dir.File("S.GAM.journal")));
}

// A journal that is cut off, or that does not fit the file as it is now, is never played back.
TEST(JournalTest, ATornOrForeignJournalIsLeftAloneWithANotice) {
  const std::string left = "; it was ignored and left in place";
  struct Case {
    const char* what;
    std::function<void(CutSave&)> change;
    std::string notice;
  };
  const Case cases[] = {
      {"cut off", [](CutSave& c) { fsys::resize_file(c.dir.File("S.GAM.journal"), 100); },
       "S.GAM.journal is incomplete or not a journal of this program (a save cut off before it wrote to "
       "S.GAM)" +
           left},
      {"one byte changed",
       [](CutSave& c) {
         demo::Bytes j = c.dir.Read("S.GAM.journal");
         j[50] ^= 1;
         c.dir.Write("S.GAM.journal", j);
       },
       "S.GAM.journal is incomplete or not a journal of this program (a save cut off before it wrote to "
       "S.GAM)" +
           left},
      {"the game saved since",
       [](CutSave& c) {
         c.fresh[60] ^= 0x0F;
         Overwrite(c.dir.File("S.GAM"), c.fresh);
       },
       "S.GAM.journal does not belong to S.GAM as it is now" + left},
      {"another file at the name",
       [](CutSave& c) {
         c.dir.Write("NEW", c.fresh);
         fsys::rename(c.dir.File("NEW"), c.dir.File("S.GAM"));
       },
       "S.GAM.journal does not belong to S.GAM as it is now" + left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CutSave cut;
    c.change(cut);
    const demo::Bytes file = cut.dir.Read("S.GAM"), journal = cut.dir.Read("S.GAM.journal");
    SaveGame game;
    EXPECT_EQ(cut.Load(game), c.notice);
    EXPECT_EQ(cut.dir.Read("S.GAM"), file);
    EXPECT_EQ(cut.dir.Read("S.GAM.journal"), journal);
  }
}

}  // namespace
