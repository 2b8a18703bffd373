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

}  // namespace

std::string WindowTitle(const Editor& ed) {
  if (!GameLoaded(ed)) return "edqsr";
  std::string title = "edqsr - " + ed.saveFileName;
  const std::vector<std::string_view> regions = UnsavedRegions(ed.save);
  if (!regions.empty()) title += " (unsaved: " + Joined(regions) + ")";
  return title;
}

std::string UnsavedEndNote(const Editor& ed) {
  if (!GameLoaded(ed)) return "";
  const std::vector<std::string_view> regions = UnsavedRegions(ed.save);
  if (regions.empty()) return "";
  return "unsaved changes not written to " + ed.saveFileName + ": " + Joined(regions);
}

void ShowUnsavedState(Editor& ed) {
  const std::string title = WindowTitle(ed);
  if (title == ed.shownTitle) return;
  ed.shownTitle = title;
  ed.console.SetTitle(Cp437StringToUtf8(title));
  const std::string note = UnsavedEndNote(ed);
  ed.console.SetSignalNote(note.empty() ? "" : ErrorLine(note));
}
