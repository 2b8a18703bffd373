#include "edqsr/unsaved_state.h"

#include <string_view>
#include <vector>

#include "edqsr/run_outcome.h"
#include "platform/cp437.h"

namespace {

std::string Joined(const std::vector<std::string_view>& regions) {
  std::string out;
  for (std::string_view r : regions) {
    if (!out.empty()) out += ", ";
    out += r;
  }
  return out;
}

// A saved game was loaded (it may be closed again at the end of the run).
bool GameLoaded(const Editor& ed) { return !ed.save.known.empty() && !ed.saveFileName.empty(); }

// The regions not written yet, found once for both the title and the end note.
std::vector<std::string_view> Unsaved(const Editor& ed) {
  return GameLoaded(ed) ? UnsavedRegions(ed.save) : std::vector<std::string_view>{};
}

std::string TitleOf(const Editor& ed, const std::vector<std::string_view>& regions) {
  if (!GameLoaded(ed)) return "edqsr";
  std::string title = "edqsr - " + ed.saveFileName;
  if (!regions.empty()) title += " (unsaved: " + Joined(regions) + ")";
  return title;
}

std::string NoteOf(const Editor& ed, const std::vector<std::string_view>& regions) {
  if (regions.empty()) return "";
  return "unsaved changes not written to " + ed.saveFileName + ": " + Joined(regions);
}

}  // namespace

std::string WindowTitle(const Editor& ed) { return TitleOf(ed, Unsaved(ed)); }

std::string UnsavedEndNote(const Editor& ed) { return NoteOf(ed, Unsaved(ed)); }

void ShowUnsavedState(Editor& ed) {
  const bool loaded = GameLoaded(ed);
  std::vector<std::string_view> regions =
      loaded ? UnsavedRegions(ed.save, ed.unsavedCheck) : std::vector<std::string_view>{};
  // Asked before every key: the title is made again only when what it says may have changed.
  Editor::TitleSource& source = ed.titleSource;
  if (source.shown && source.loaded == loaded && source.regions == regions &&
      (!loaded || source.file == ed.saveFileName))
    return;
  source = {true, loaded, loaded ? ed.saveFileName : std::string(), regions};
  const std::string title = TitleOf(ed, regions);
  if (title == ed.shownTitle) return;
  ed.shownTitle = title;
  ed.console.SetTitle(Cp437StringToUtf8(title));
  const std::string note = NoteOf(ed, regions);
  ed.console.SetSignalNote(note.empty() ? "" : ErrorLine(note));
}
