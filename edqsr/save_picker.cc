#include "edqsr/save_picker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <tuple>
#include <utility>

#include "edqsr/key_help.h"
#include "edqsr/program_exit.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"
#include "samp04/list_frame.h"
#include "samp04/text_util.h"

namespace {

// The list shows ten saved games at a time; PgDn and PgUp go on to the next or the previous ten.
constexpr int kGroupSize = 10;
constexpr size_t kMaxFileEntries = 32767;  // list positions are 16-bit
constexpr int kConfigNameShown = 19;
constexpr char kNeverProposed[] = "SAVE7.GAM";
constexpr char kNoFiles[] = "No files";
constexpr char kTerriblyWrong[] = "Something is TERRIBLY wrong!";

// The reason a chosen saved game was not taken, left of the picker (which covers columns 43-80).
constexpr int kRefusalTop = 11, kRefusalRows = 4, kRefusalWidth = 42;

// The system's words for a file that may be read but not written.
bool IsWriteAccessRefusal(const std::string& message) {
  for (int e : {EACCES, EPERM, EROFS})
    if (message == ErrorText(e)) return true;
  return false;
}

void EraseRefusal(TextScreen& s) {
  NormalColours(s);
  for (int row = kRefusalTop; row < kRefusalTop + kRefusalRows; ++row) {
    s.Locate(row, 1);
    s.Print(std::string(kRefusalWidth, ' '));
  }
}

// "SAVE1.GAM cannot be written:" and the reason in lower case below it, broken between words.
void ShowRefusal(Editor& ed, const std::string& name, std::string reason) {
  std::vector<std::string> lines{AsciiUpperCased(TrimText(Utf8ToCp437Shown(name))) +
                                 (IsWriteAccessRefusal(reason) ? " cannot be written:" : " cannot be used:")};
  reason = Utf8ToCp437Shown(reason);
  if (!reason.empty()) reason[0] = AsciiLower(reason[0]);
  if (!reason.empty())
    for (std::string& line : WrapWords(reason, kRefusalWidth, kRefusalWidth))
      lines.push_back(std::move(line));

  TextScreen& s = ed.Screen();
  EraseRefusal(s);
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kRefusalRows); ++i) {
    s.Locate(kRefusalTop + static_cast<int>(i), 1);
    s.Print(lines[i].substr(0, kRefusalWidth));
  }
  ErrorBeep(ed.console);
}

// Byte by byte by character code; a prefix is smaller than the longer name.
bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

auto When(const FileEntry& e) { return std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second); }

void DrawPickerFrame(TextScreen& s, const ListWindow& w, const std::string& pattern) {
  NormalColours(s);
  DrawScrollFrame(s, w.left, w.width, w.top, w.height);
  s.Locate(w.top, w.left + 2);
  s.Print(pattern);
}

// One picker line: the normalised name, " - " and the configuration name of the same list position.
std::string PickerLine(const Editor& ed, int entry, int width) {
  std::string line;
  if (entry >= 1 && entry <= static_cast<int>(ed.files.size())) {
    line = NormaliseFileName(Utf8ToCp437Shown(ed.files[static_cast<size_t>(entry - 1)].name)) + " - ";
    // Only 8 configuration names exist; later positions show none.
    if (entry < static_cast<int>(ed.tables.configNames.size())) {
      std::string name = ed.tables.configNames[static_cast<size_t>(entry)].substr(0, kConfigNameShown);
      std::replace(name.begin(), name.end(), '\0', ' ');  // an unfilled slot shows as blanks
      line += name;
    }
  }
  line.resize(static_cast<size_t>(std::max(width - 1, 0)), ' ');
  return line;
}

// " 11-14 of 14 " on the frame's bottom edge: which ten of how many are shown. Only with more than ten.
void ShowGroupLine(TextScreen& s, const ListWindow& w, int first, int last, int total) {
  NormalColours(s);
  s.Locate(w.top + w.height, w.left + 1);
  s.Print(std::string(static_cast<size_t>(std::max(w.width - 1, 0)), '\xCD'));
  const std::string text =
      " " + std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(total) + " ";
  s.Locate(w.top + w.height, w.left + 2);
  s.Print(text.substr(0, static_cast<size_t>(std::max(w.width - 2, 0))));
}

}  // namespace

std::string NormaliseFileName(const std::string& name) {
  std::string upper = AsciiUpperCased(name);
  size_t first = upper.find_first_not_of(' ');
  size_t last = upper.find_last_not_of(' ');
  upper = first == std::string::npos ? "" : upper.substr(first, last - first + 1);
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
  std::string result(12, ' ');
  result.replace(0, std::min<size_t>(base.size(), 8), base.substr(0, 8));
  result[8] = '.';
  result.replace(9, std::min<size_t>(ext.size(), 3), ext.substr(0, 3));
  return result;
}

void SortFileEntries(std::vector<FileEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (NameLess(entries[j].name, entries[smallest].name)) smallest = j;
    if (smallest != i) std::swap(entries[i], entries[smallest]);
  }
}

int DefaultSaveGame(const std::vector<FileEntry>& entries) {
  int result = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (EqualNoCase(entries[i].name, kNeverProposed)) continue;
    if (result == 0 || When(entries[i]) > When(entries[static_cast<size_t>(result - 1)]))
      result = static_cast<int>(i) + 1;
  }
  return result;
}

void FindSaveGames(Editor& ed) {
  std::vector<FileEntry> found;
  for (const DirEntry& d : FindFiles(ed.directory, ed.fileNamePattern)) {
    if (d.name.empty() || d.name[0] == '.') continue;
    FileEntry e;
    e.name = d.name;
    found.push_back(e);
  }
  if (found.empty()) {
    ed.Screen().Print(kNoFiles, true);
    throw ProgramExit(0, std::string(kNoFiles) + ": nothing matches " + ed.fileNamePattern + " in " +
                             AbsolutePath(ed.directory));
  }
  if (found.size() > kMaxFileEntries) {
    SortFileEntries(found);
    found.resize(kMaxFileEntries);
  }
  for (FileEntry& e : found) {
    DirEntry d;
    if (!StatFile(SaveGamePath(ed, e.name), d)) {
      ed.Screen().Print(kTerriblyWrong, true);
      throw ProgramExit(1, std::string(kTerriblyWrong) + " " + e.name + " went away while the list was made");
    }
    e.hour = static_cast<int16_t>(d.hour);
    e.minute = static_cast<int16_t>(d.minute);
    e.second = static_cast<int16_t>(d.second);
    e.month = static_cast<int16_t>(d.month);
    e.day = static_cast<int16_t>(d.day);
    e.year = static_cast<int16_t>(d.year);
  }
  SortFileEntries(found);
  ed.files = std::move(found);
}

void ChooseSaveGame(Editor& ed, ListWindow& window) {
  const HelpScreens help(ed, {"Saved-game picker"});
  TextScreen& s = ed.Screen();
  if (window.left + window.width > 78) window.left = static_cast<int16_t>(79 - window.width);
  if (window.left < 1) window.left = 1;
  DrawPickerFrame(s, window, ed.fileNamePattern);

  // Positions are in the whole list; the screen shows the ten of `at` as the list of its own.
  const int total = static_cast<int>(ed.files.size());
  window.itemCount = static_cast<int16_t>(total);
  const int groups = (total + kGroupSize - 1) / kGroupSize;
  const int pageSize = std::max(window.height - 1, 1);
  const int trackCol = window.left + window.width + 1;
  int at = std::clamp<int>(window.currentItem, total > 0 ? 1 : 0, total);
  int markerRow = window.top + 1;
  int shownGroup = -1;

  for (;;) {
    const int group = total > 0 ? (at - 1) / kGroupSize : 0;
    const int base = group * kGroupSize;  // entries before the ten shown
    const int count = std::min(kGroupSize, total - base);
    const int cur = at - base;
    if (groups > 1 && group != shownGroup) ShowGroupLine(s, window, base + 1, base + count, total);
    shownGroup = group;
    const int pages = (count + pageSize - 1) / pageSize;
    int page = count > 0 ? (cur + pageSize - 1) / pageSize : 1;
    int first = (page - 1) * pageSize + 1;
    NormalColours(s);
    if (count > 0)
      MoveScrollMarker(s, trackCol, markerRow, window.top + ScrollMarkerOffset(cur, count, pageSize));
    for (int k = 1; k <= pageSize; ++k) {
      int entry = first + k - 1;
      if (entry == cur)
        HighlightColours(s);
      else
        NormalColours(s);
      s.Locate(window.top + k, window.left + 1);
      s.Print(PickerLine(ed, entry <= count ? base + entry : 0, window.width));
    }
    NormalColours(s);

    // The frame's lower edge says which ten of how many are shown: a short window keeps it.
    s.SetViewFooter(1);
    KeyCode key = ed.console.WaitKeyOrClick();
    if (key == kClick) {
      // A click on a saved game highlights it; Enter then opens it.
      const int row = ListRowAt(ed.console.Clicked(), window.left, window.width, window.top, pageSize);
      if (row > 0 && first + row - 1 <= count) at = base + first + row - 1;
      continue;
    }
    if (total == 0) {
      // An empty list (the run was started with a named saved game) can only be left.
      if (key == kEsc) {
        window.accepted = 0;
        return;
      }
      continue;
    }
    switch (key) {
      case kUp:
        if (at > 1) --at;
        break;
      case kDown:
        if (at < total) ++at;
        break;
      case kPgUp:
        if (page > 1) {
          at -= pageSize;
        } else if (group > 0) {
          at -= kGroupSize;
        }
        break;
      case kPgDn:
        if (page < pages) {
          at = base + std::min(cur + pageSize, count);
        } else if (group + 1 < groups) {
          at = std::min(at + kGroupSize, total);
        }
        break;
      case kHome:
        at = 1;
        break;
      case kEnd:
        at = total;
        break;
      case kLeft: {
        int t = first + static_cast<int>(std::floor(static_cast<float>(pageSize) * 0.33333334f));
        if (t <= count) at = base + t;
        break;
      }
      case kRight: {
        int t = first + static_cast<int>(std::floor(static_cast<float>(pageSize) * 0.6666667f));
        if (t <= count) at = base + t;
        break;
      }
      case kEnter:
        window.chosenItem = static_cast<int16_t>(at);
        window.accepted = 1;
        window.currentItem = static_cast<int16_t>(at);
        return;
      case kEsc:
        window.accepted = 0;
        window.currentItem = window.chosenItem;
        return;
      default:
        break;
    }
  }
}

std::string CommandLineName(const std::string& argument) {
  size_t first = argument.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return AsciiUpperCased(argument.substr(first));
}

FileError WithWriteAccessNote(const FileError& error) {
  if (!IsWriteAccessRefusal(error.Message())) return error;
  return FileError(error.File(), error.Message() + " (the editor needs write access to the saved game)");
}

std::string SaveGamePath(const Editor& ed, const std::string& name) {
  if (!HasDirectoryPart(name)) return FindInDirectoryNoCase(ed.directory, name);
  // A name from a root (on Windows a drive or a share too) is not below the game's directory.
  return ResolvePathNoCase(PathRootLength(name) > 0 ? name : JoinPath(ed.directory, name));
}

bool ChooseListedSaveGame(Editor& ed, const OpenSaveGame& open) {
  for (bool refused = false;; refused = true) {
    const std::string keptName = ed.saveFileName, keptPath = ed.savePath;
    const int16_t keptChoice = ed.filePicker.chosenItem;
    ChooseSaveGame(ed, ed.filePicker);
    if (!ed.filePicker.accepted) return false;
    int chosen = ed.filePicker.chosenItem;
    if (chosen < 1 || chosen > static_cast<int>(ed.files.size())) return false;
    ed.saveFileName = ed.files[static_cast<size_t>(chosen - 1)].name;
    ed.savePath = SaveGamePath(ed, ed.saveFileName);
    if (!open) return true;
    try {
      open();
      if (refused) EraseRefusal(ed.Screen());
      return true;
    } catch (const FileError& e) {
      ShowRefusal(ed, ed.saveFileName, e.Message());
      ed.saveFileName = keptName;
      ed.savePath = keptPath;
      ed.filePicker.chosenItem = keptChoice;  // so Esc goes back to the one chosen before
    }
  }
}

void SelectSaveGame(Editor& ed, const std::string& commandLineName, const OpenSaveGame& open) {
  std::string shown = CommandLineName(commandLineName);
  if (!shown.empty()) {
    // Shown upper-cased, but found on disk from the name as typed, so an exact match wins.
    ed.saveFileName = shown;
    ed.savePath = SaveGamePath(ed, commandLineName.substr(commandLineName.find_first_not_of(' ')));
    if (!open) return;
    try {
      open();
    } catch (const FileError& e) {
      throw WithWriteAccessNote(e);
    }
    return;
  }
  FindSaveGames(ed);
  ReadConfigNames(ed.tables, ed.fs, ed.directory);
  // When only SAVE7.GAM exists nothing is proposed; the first entry is highlighted.
  int proposed = DefaultSaveGame(ed.files);
  ed.filePicker.currentItem = static_cast<int16_t>(proposed > 0 ? proposed : 1);
  if (!ChooseListedSaveGame(ed, open)) throw ProgramExit(0);
}
