// The folders include one way only: platform <- samp04 <- edqsr <- the editors, the key-help boxes over
// samp04, and only the top (main.cc, the menu wiring in app/) and the data commands see everything. Read from
// the sources themselves, so a wrong include fails here rather than waiting to be noticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kEditors[] = {"planets", "ships", "empire"};

// The layer of a source path ("platform/files.h", "edqsr/ships/raw_view.cc"), or "" for a folder the
// rule does not know yet.
std::string LayerOf(const std::string& path) {
  for (const char* low : {"platform", "samp04", "qsr_b_01"})
    if (path.starts_with(std::string(low) + "/")) return low;
  if (path == "edqsr/main.cc" || path.starts_with("edqsr/app/")) return "top";
  if (!path.starts_with("edqsr/")) return "";
  std::string rest = path.substr(6);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return "edqsr";
  std::string folder = rest.substr(0, slash);
  if (folder == "data") return "data";
  for (const char* editor : kEditors)
    if (folder == editor) return "editor:" + folder;
  return "";
}

bool MayInclude(const std::string& from, const std::string& to) {
  if (from == to || from == "top") return true;
  static const std::set<std::pair<std::string, std::string>> below = {
      {"samp04", "platform"}, {"qsr_b_01", "platform"}, {"qsr_b_01", "samp04"},
      {"edqsr", "platform"},  {"edqsr", "samp04"},
  };
  if (below.count({from, to})) return true;
  if (from.starts_with("editor:") || from == "data")
    if (to == "platform" || to == "samp04" || to == "qsr_b_01" || to == "edqsr") return true;
  return from == "data" && to.starts_with("editor:");
}

struct Include {
  std::string file, included;
};

std::vector<Include> ProjectIncludes(const fs::path& root) {
  std::vector<Include> found;
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const char* top : {"platform", "samp04", "qsr_b_01", "edqsr"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line))
        if (std::regex_search(line, m, include))
          found.push_back({fs::relative(entry.path(), root).generic_string(), m[1]});
    }
  }
  return found;
}

TEST(IncludeRule, TheRuleItselfKnowsTheLayers) {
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
  ASSERT_GT(includes.size(), 100u) << "the sources were not found under " << EDQSR_SOURCE_DIR;
  for (const Include& i : includes) {
    const std::string from = LayerOf(i.file), to = LayerOf(i.included);
    EXPECT_NE(from, "") << i.file << ": a folder the include rule does not know";
    EXPECT_NE(to, "") << i.file << " includes " << i.included << ", outside the program's folders";
    if (!from.empty() && !to.empty()) {
      EXPECT_TRUE(MayInclude(from, to)) << i.file << " includes " << i.included;
    }
  }
}

}  // namespace
