// Files put in the way of the journal and the backups (links to the save or to other files, dangling links,
// folders, FIFOs, the player's own files, a journal of another file): nothing is written through them,
// nothing of them is deleted, the save stays byte-exact, and the refusal names what is in the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "edqsr/journal.h"
#include "edqsr/save_game.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

namespace fsys = std::filesystem;

struct Attack {
  const char* what;
  std::function<void(const TempDir&)> plant;
  const char* inTheWay;  // the name the refusal names; "" when the save goes ahead
};

std::vector<Attack> Attacks() {
  auto link = [](const char* target, const char* name) {
    return [=](const TempDir& d) { fsys::create_symlink(d.File(target), d.File(name)); };
  };
  return {
      {"journal: a hard link to the save",
       [](const TempDir& d) { fsys::create_hard_link(d.File("S.GAM"), d.File("S.GAM.journal")); },
       "S.GAM.journal"},
      {"journal: a link to the save", link("S.GAM", "S.GAM.journal"), "S.GAM.journal"},
      {"journal: a link to another file", link("VICTIM", "S.GAM.journal"), "S.GAM.journal"},
      {"journal: a dangling link", link("NOWHERE", "S.GAM.journal"), "S.GAM.journal"},
      {"journal: a folder", [](const TempDir& d) { fsys::create_directory(d.File("S.GAM.journal")); },
       "S.GAM.journal"},
      {"journal: a FIFO", [](const TempDir& d) { ::mkfifo(d.File("S.GAM.journal").c_str(), 0600); },
       "S.GAM.journal"},
      {"journal: the player's read-only file",
       [](const TempDir& d) {
         d.Write("S.GAM.journal", {'n', 'o', 't', 'e', 's'});
         fsys::permissions(d.File("S.GAM.journal"), fsys::perms::owner_read);
       },
       "S.GAM.journal"},
      {"journal: one of another saved game",
       [](const TempDir& d) {
         Journal j;
         j.file = 1;
         j.size = 60000;
         d.Write("S.GAM.journal", EncodeJournal(j));
       },
       "S.GAM.journal"},
      {"journal draft: a link to another file", link("VICTIM", "S.GAM.journal.new"), "S.GAM.journal.new"},
      {"backup folder: a link to another folder",
       [](const TempDir& d) {
         fsys::create_directory(d.File("ELSEWHERE"));
         fsys::create_directory_symlink(d.File("ELSEWHERE"), d.File("edqsr-backups"));
       },
       "edqsr-backups"},
      {"backup folder: a file",
       [](const TempDir& d) {
         d.Write("edqsr-backups", {1, 2, 3});
       },
       "edqsr-backups"},
      // The old backup name is no side file any more: nothing reaches through it.
      {"the old backup name: a link to another file", link("VICTIM", "S.GAM.bak"), ""},
      {"the old backup name: a hard link to the save",
       [](const TempDir& d) { fsys::create_hard_link(d.File("S.GAM"), d.File("S.GAM.bak")); }, ""},
  };
}

// Every entry of the folder, links and folders as themselves, and the bytes of each plain file.
std::map<std::string, std::vector<uint8_t>> Listing(const TempDir& d) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& e : fsys::recursive_directory_iterator(d.Path())) {
    std::string name = e.path().lexically_relative(d.Path()).generic_string();
    if (name.starts_with("edqsr-backups") &&
        fsys::is_directory(fsys::symlink_status(d.File("edqsr-backups"))))
      continue;  // the folder a save made, and its copies
    out[name] = e.is_regular_file() && !e.is_symlink() && name != "S.GAM" && name != "S.GAM.bak"
                    ? d.Read(name)
                    : std::vector<uint8_t>{};
  }
  return out;
}

TEST(SideFileAttacks, NothingInTheWayIsWrittenThroughOrDeleted) {
  const demo::Bytes original = demo::DemoSaveGame(2);
  for (const Attack& a : Attacks()) {
    SCOPED_TRACE(a.what);
    TempDir dir;
    dir.Write("S.GAM", original);
    dir.Write("VICTIM", {'k', 'e', 'e', 'p'});
    a.plant(dir);
    const auto before = Listing(dir);
    SaveGame game;
    LoadPlanets(game, SystemFileSystem(), dir.File("S.GAM"));
    game.planets[1][60] ^= 0xFF;
    std::string refused;
    try {
      WritePlanets(game);
    } catch (const SideFileError& e) {
      refused = e.Message();
      EXPECT_EQ(e.File(), dir.File("S.GAM"));
    }
    CloseSaveGame(game);
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(dir.Read("VICTIM"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fsys::exists(fsys::symlink_status(dir.File("NOWHERE"))));
    if (*a.inTheWay) {
      EXPECT_EQ(dir.Read("S.GAM"), original);
      EXPECT_NE(refused.find(dir.File(a.inTheWay)), std::string::npos) << refused;
      EXPECT_NE(refused.find("nothing was written"), std::string::npos) << refused;
    } else {
      EXPECT_EQ(refused, "");
      EXPECT_NE(dir.Read("S.GAM"), original);
      EXPECT_EQ(ListBackups(SystemFileSystem(), dir.File("S.GAM")).size(), 1u);
    }
  }
}

// The real program on the real file system, for the links: status 1, the name in the way said, the save
// and the other file as they were.
TEST(SideFileAttacks, TheProgramRefusesALinkInTheWayAndKeepsEveryByte) {
  const demo::Bytes original = demo::DemoSaveGame(2);
  for (const char* target : {"S.GAM", "VICTIM", "NOWHERE"}) {
    SCOPED_TRACE(target);
    TempDir dir;
    dir.Write("S.GAM", original);
    dir.Write("VICTIM", {'k', 'e', 'e', 'p'});
    fsys::create_symlink(target, dir.File("S.GAM.journal"));
    ProgramResult r = RunEdqsr(dir.Path(), dir.Path(), {"--keys", "Enter Tab Ctrl-F12 Alt-S", "S.GAM"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the journal S.GAM.journal"), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("S.GAM"), original);
    EXPECT_EQ(dir.Read("VICTIM"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fsys::is_symlink(dir.File("S.GAM.journal")));
    EXPECT_FALSE(fsys::exists(fsys::symlink_status(dir.File("NOWHERE"))));
  }
}

}  // namespace
