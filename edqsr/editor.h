#pragma once
// The one application object: everything a run keeps. Passed by reference to every screen.
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/game_tables.h"
#include "edqsr/save_game.h"
#include "edqsr/undo_history.h"
#include "platform/console.h"
#include "platform/files.h"
#include "samp04/list_window.h"

// One saved game found by the directory search.
struct FileEntry {
  std::string name;  // as the file system gives it, no path
  int16_t hour = 0, minute = 0, second = 0, month = 1, day = 1, year = 1980;
};

// The start-up places of the three list windows; the pick list's is the ship design screen's.
inline constexpr WindowPlace kFilePickerPlace{2, 43, 36, 1, 24};
inline constexpr WindowPlace kPlanetListPlace{2, 57, 22, 1, 24};
inline constexpr WindowPlace kPickListPlace{2, 42, 37, 1, 24};

struct Editor {
  Editor(Console& c, FileSystem& f) : console(c), fs(f) {}

  TextScreen& Screen() { return console.Text(); }

  Console& console;
  FileSystem& fs;
  std::string directory = ".";  // where saved games are searched and the game's data files are read

  SaveGame save;
  GameTables tables;
  std::string saveFileName;      // shown after "File:"
  std::string savePath;          // the file opened for it
  std::vector<FileEntry> files;  // the saved games found at start-up, in name order
  std::string fileNamePattern = "*.gam";

  ListWindow filePicker;
  ListWindow planetList;
  ListWindow pickList;
  bool showRawBytes = false;
  bool showByteMask = false;
  bool insertMode = false;   // the field editor's insert mode, kept for the whole run
  bool interactive = false;  // a person at a terminal answers questions; a headless run ends on them
  std::string notes;         // what the user was told about the file, printed on stderr at the end
  // Each editor's changes since the saved game was loaded; a load starts them anew.
  UndoHistory planetHistory;
  UndoHistory empireHistory;
  UndoHistory designHistory;
  // What the window title and the signal note were last made from: the same again makes them the same.
  struct TitleSource {
    bool shown = false;
    bool loaded = false;
    std::string file;
    std::vector<std::string_view> regions;
  };
  TitleSource titleSource;
  std::string shownTitle;            // the window title last set
  UnsavedPlanetsCheck unsavedCheck;  // the check before every key, kept from key to key
  // The key reference's screens whose keys Alt-H shows: those of the screen waiting for a key.
  std::vector<std::string_view> helpScreens;
  bool helpShown = false;
};
