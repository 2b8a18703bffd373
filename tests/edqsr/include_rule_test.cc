// The folders include one way only: platform <- samp04 <- edqsr <- the editors, the key-help boxes over
// samp04, and only the top (main.cc, the menu wiring in app/) and the data commands see everything. Read from
// the sources themselves, so a wrong include fails here rather than waiting to be noticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An editor folder has to be entered here; otherwise LayerOf returns "" for its files and the test
// over the sources fails.
const char* const kEditors[] = {"planets", "ships", "empire"};

// The layer of a source path ("platform/files.h", "edqsr/ships/raw_view.cc"), or "" for a folder the
// rule does not know yet.
std::string LayerOf(const std::string& path) {
  // The added slash makes the whole folder name count, so "platform_x/a.h" is not taken for
  // platform.
  for (const char* low : {"platform", "samp04", "qsr_b_01"})
    if (path.starts_with(std::string(low) + "/")) return low;
  // Has to come before the general cases: main.cc lies directly in edqsr and would be given that
  // layer, and app would come out as unknown.
  if (path == "edqsr/main.cc" || path.starts_with("edqsr/app/")) return "top";
  if (!path.starts_with("edqsr/")) return "";
  // Drops the 6 characters of "edqsr/". What is left decides: "start_up.cc" has no slash and
  // belongs to edqsr itself, while "ships/ship_editor.cc" gives the folder "ships" and so
  // "editor:ships".
  std::string rest = path.substr(6);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return "edqsr";
  std::string folder = rest.substr(0, slash);
  if (folder == "data") return "data";
  for (const char* editor : kEditors)
    if (folder == editor) return "editor:" + folder;
  return "";
}

// Answers for two layer names from LayerOf, not for paths. Two editors have different names, such
// as "editor:ships" and "editor:planets", and no line below lets one include the other. Two
// unknown layers are both "" and count as equal, so callers must sort those out first.
bool MayInclude(const std::string& from, const std::string& to) {
  if (from == to || from == "top") return true;
  // Each pair is (from, to). Nothing is derived from chains, so a layer reached through another
  // needs its own pair, as qsr_b_01 has for both platform and samp04.
  static const std::set<std::pair<std::string, std::string>> below = {
      {"samp04", "platform"}, {"qsr_b_01", "platform"}, {"qsr_b_01", "samp04"},
      {"edqsr", "platform"},  {"edqsr", "samp04"},
  };
  if (below.count({from, to})) return true;
  if (from.starts_with("editor:") || from == "data")
    if (to == "platform" || to == "samp04" || to == "qsr_b_01" || to == "edqsr") return true;
  // Data may also read the editors, but no editor gets data in return.
  return from == "data" && to.starts_with("editor:");
}

struct Include {
  std::string file, included;
};

// A header and the files that implement it, on every system, are one unit: "platform/files" for
// files.h, files.cc, files_posix.cc and files_windows.cc.
std::string UnitOf(const std::string& path) {
  std::string unit = path.substr(0, path.rfind('.'));
  // The ending is cut after the extension, so "edqsr/save_check_posix.cc" becomes
  // "edqsr/save_check".
  for (const char* system : {"_posix", "_windows", "_web"})
    if (unit.ends_with(system)) unit.resize(unit.size() - std::string_view(system).size());
  return unit;
}

// One circle of units that include each other ("a", "b", "a"), or nothing.
std::vector<std::string> FindCircle(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> uses;
  // Includes within one unit are dropped, or every .cc that includes its own header would be a
  // circle.
  for (const Include& i : includes)
    if (UnitOf(i.file) != UnitOf(i.included)) uses[UnitOf(i.file)].insert(UnitOf(i.included));
  std::map<std::string, int> state;  // 1 on the current path, 2 done
  std::vector<std::string> path, circle;
  // Walks depth first and returns true once a circle is found. Meeting a unit still on the current
  // path closes one: the circle is the path from that unit to its end, with the unit added again.
  // For a path a, b, c where c uses b, that gives b, c, b.
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    // Looking up a unit that includes nothing adds an empty entry to uses while the loop further
    // down walks the same map. That is allowed because inserting into a std::map leaves its
    // iterators and references valid.
    for (const std::string& next : uses[unit]) {
      if (state[next] == 1) {
        circle.assign(std::find(path.begin(), path.end(), next), path.end());
        circle.push_back(next);
        return true;
      }
      if (state[next] == 0 && visit(next)) return true;
    }
    // Leaves the path and is marked done, so reaching the unit again by another way is neither a
    // circle nor walked twice.
    path.pop_back();
    state[unit] = 2;
    return false;
  };
  for (const auto& [unit, used] : uses)
    if (state[unit] == 0 && visit(unit)) return circle;
  return {};
}

// A preprocessor condition that asks about the system or the compiler (_WIN32, __linux__, __APPLE__,
// _MSC_VER, __EMSCRIPTEN__, ...): the platform's to ask.
bool AsksTheSystem(const std::string& line) {
  // Group 2 keeps the rest of the line, the only part searched for system names.
  static const std::regex conditional(R"re(^\s*#\s*(if|ifdef|ifndef|elif)\b(.*))re");
  // Takes every word that begins with an underscore, so __cplusplus counts too. EDQSR_BENCH does
  // not, as its underscore is inside the word.
  static const std::regex systemName(R"re(\b(_[A-Za-z0-9_]+|WIN32|WIN64|unix|linux)\b)re");
  std::smatch m;
  return std::regex_search(line, m, conditional) && std::regex_search(m[2].str(), systemName);
}

struct SourceLine {
  std::string file, text;
};

std::vector<SourceLine> ProjectLines(const fs::path& root) {
  std::vector<SourceLine> lines;
  // Only these four folders are read, and a missing one makes the directory iterator throw.
  for (const char* top : {"platform", "samp04", "qsr_b_01", "edqsr"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
      std::ifstream in(entry.path());
      // Relative to the root and with forward slashes on every system, the form LayerOf compares
      // with.
      const std::string file = fs::relative(entry.path(), root).generic_string();
      for (std::string line; std::getline(in, line);) lines.push_back({file, line});
    }
  }
  return lines;
}

std::vector<Include> ProjectIncludes(const fs::path& root) {
  std::vector<Include> found;
  // Matches quoted includes only; system headers in angle brackets have no layer. The path is
  // taken as written, so one not given from the root, like "files.h", gets the layer "" and is
  // reported.
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::smatch m;
  for (const SourceLine& l : ProjectLines(root))
    if (std::regex_search(l.text, m, include)) found.push_back({l.file, m[1]});
  return found;
}

TEST(IncludeRule, TheRuleItselfKnowsTheLayers) {
  // These are only strings to LayerOf and MayInclude, so the files named need not exist.
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"samp04/pick_list.cc", "platform/console.h", true},
      {"platform/console.h", "samp04/list_window.h", false},
      {"samp04/pick_list.cc", "edqsr/editor.h", false},
      {"qsr_b_01/ship_help_box.cc", "samp04/text_util.h", true},
      {"qsr_b_01/ship_help_box.cc", "edqsr/editor.h", false},
      {"edqsr/start_up.cc", "qsr_b_01/ship_help_box.h", false},
      {"edqsr/start_up.cc", "edqsr/ships/ship_editor.h", false},
      {"edqsr/ships/ship_editor.cc", "qsr_b_01/ship_help_box.h", true},
      {"edqsr/ships/ship_editor.cc", "edqsr/planets/planet_record.h", false},
      {"edqsr/ships/ship_editor.cc", "edqsr/data/dump.h", false},
      {"edqsr/data/dump.cc", "edqsr/planets/planet_record.h", true},
      {"edqsr/main.cc", "edqsr/empire/main_data_editor.h", true},
      {"edqsr/app/editor_menu.cc", "edqsr/ships/ship_editor.h", true},
      {"edqsr/start_up.cc", "edqsr/app/editor_menu.h", false},
      {"edqsr/empire/main_data_editor.cc", "edqsr/main.cc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayInclude(LayerOf(c.from), LayerOf(c.to)), c.allowed) << c.from << " -> " << c.to;
  }
}

TEST(IncludeRule, EverySourceIncludesOnlyWhatItsLayerMay) {
  const std::vector<Include> includes = ProjectIncludes(EDQSR_SOURCE_DIR);
  // With few or no includes found, the loop below would pass without having checked much.
  ASSERT_GT(includes.size(), 100u) << "the sources were not found under " << EDQSR_SOURCE_DIR;
  for (const Include& i : includes) {
    const std::string from = LayerOf(i.file), to = LayerOf(i.included);
    EXPECT_NE(from, "") << i.file << ": a folder the include rule does not know";
    EXPECT_NE(to, "") << i.file << " includes " << i.included << ", outside the program's folders";
    // An unknown folder is already reported above, and MayInclude would accept two unknown ones as
    // the same layer.
    if (!from.empty() && !to.empty()) {
      EXPECT_TRUE(MayInclude(from, to)) << i.file << " includes " << i.included;
    }
  }
}

}  // namespace

TEST(IncludeRule, CirclesAndSystemQuestionsAreFound) {
  // Last round's kind: two units of one layer, each including the other's header from its .cc.
  const std::vector<Include> circle = {{"edqsr/save_game.cc", "edqsr/journal.h"},
                                       {"edqsr/journal.cc", "edqsr/save_check.h"},
                                       {"edqsr/save_check_posix.cc", "edqsr/save_game.h"},
                                       {"edqsr/journal.h", "platform/files.h"}};
  // The circle closes only because save_check_posix.cc counts as save_check. It starts at journal
  // since the map is walked in alphabetical order.
  EXPECT_EQ(FindCircle(circle), (std::vector<std::string>{"edqsr/journal", "edqsr/save_check",
                                                          "edqsr/save_game", "edqsr/journal"}));
  // A unit's own header, and one way through, are no circle.
  EXPECT_TRUE(FindCircle({{"edqsr/journal.cc", "edqsr/journal.h"},
                          {"edqsr/save_game.cc", "edqsr/journal.h"},
                          {"platform/files_windows.cc", "platform/files.h"}})
                  .empty());

  for (const auto& [line, asks] : std::vector<std::pair<std::string, bool>>{
           {"#ifdef _WIN32", true},
           {"#if defined(__linux__) || defined(__APPLE__)", true},
           {"  #  elif _MSC_VER >= 1900", true},
           {"#ifndef WIN32", true},
           {"#if EDQSR_BENCH", false},
           {"#pragma once", false},
           {"#include \"platform/files_windows.h\"", false},
       }) {
    EXPECT_EQ(AsksTheSystem(line), asks) << line;
  }
}

TEST(IncludeRule, NoCircleInsideALayerAndNoSystemQuestionAbovePlatform) {
  // Holds at most one circle, so another can appear once this one is gone.
  const std::vector<std::string> circle = FindCircle(ProjectIncludes(EDQSR_SOURCE_DIR));
  std::string shown;
  for (const std::string& unit : circle) shown += (shown.empty() ? "" : " -> ") + unit;
  EXPECT_TRUE(circle.empty()) << "units that include each other: " << shown;
  for (const SourceLine& l : ProjectLines(EDQSR_SOURCE_DIR)) {
    // Platform is the one folder allowed to ask about the system.
    if (l.file.starts_with("platform/")) continue;
    EXPECT_FALSE(AsksTheSystem(l.text)) << l.file << ": " << l.text;
  }
}
