// A whole run on a fuzzed saved game with a fuzzed key sequence: start-up, the menu, every editor, the star
// map, the pick lists and the field editors, saving included. Nothing faults, the file keeps its length,
// and no byte outside the regions the editors own ever changes, even when one or two file calls fail on the
// way (the second, say, during the roll-back of the first). The file at the end is as it was before some
// save, or after one, or the run said it may be damaged; and the next load always gives one of those.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/program_exit.h"
#include "edqsr/start_up.h"
#include "fuzz/memory_fs.h"
#include "platform/headless.h"
#include "platform/key_names.h"
#include "tools/demo_content.h"

namespace {

struct Span {
  size_t from, to;
};
// What the editors may write: the planet table, the treasury, the research record, the designs.
const Span kRegions[] = {
    {0, size_t(kMaxPlanets) * kPlanetRecordSize},
    {size_t(kReservesOffset), size_t(kReservesOffset) + 4},
    {size_t(kResearchOffset), size_t(kResearchOffset) + kResearchRecordSize},
    {size_t(kDesignRegionOffset), size_t(kMinSaveGameSize)},
};

// Every named key and the characters the editors and the field editor act on.
std::vector<KeyCode> KeyTable() {
  std::vector<KeyCode> keys;
  for (const KeyName& k : KeyNames()) keys.push_back(k.code);
  for (char c : std::string("0123456789-.,/pPeEyYn!@#$%^&)+ "))
    keys.push_back(static_cast<KeyCode>(static_cast<uint8_t>(c)));
  return keys;
}

const std::map<std::string, std::vector<uint8_t>>& DataFiles() {
  static const std::map<std::string, std::vector<uint8_t>> files = {
      {"CONFIG.QSR", demo::ConfigFile(demo::DemoConfigNames())},
      {"STARMAP.EXE", demo::StarmapFile(demo::DemoSpecials())},
      {"RESEARCH.LBX", demo::ResearchFile(demo::DemoTechNames(), demo::DemoTechSlots())},
  };
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<KeyCode> table = KeyTable();
  static const demo::Bytes base = demo::DemoSaveGame(3);
  if (size < 2) return 0;
  // data[0]: how many of the following bytes are keys; then patches of four bytes: region, offset (two
  // bytes) and value; two or three bytes left over name the file call to fail.
  size_t keyCount = std::min<size_t>(data[0], size - 1);
  const uint8_t* keyBytes = data + 1;
  demo::Bytes save = base;
  size_t i = 1 + keyCount;
  for (; i + 4 <= size; i += 4) {
    const Span& r = kRegions[data[i] % 4];
    size_t offset = r.from + (size_t(data[i + 1]) << 8 | data[i + 2]) % (r.to - r.from);
    save[offset] = data[i + 3];
  }

  MemoryFileSystem fs;
  fs.files = DataFiles();
  fs.files["S.GAM"] = save;
  // Two to four bytes left over: the file call to fail, then how many calls later a second one fails.
  if (size - i >= 2) fs.failAt = data[i] << 8 | data[i + 1];
  if (size - i >= 3 && data[i + 2] != 0) fs.failAlsoAt = fs.failAt + data[i + 2];
  // Every state a save can leave: the file before it, or after it (its journal removed).
  std::vector<demo::Bytes> states = {save};
  fs.onRemove = [&](const std::string& key) {
    if (key == "S.GAM.JOURNAL") states.push_back(fs.files["S.GAM"]);
  };
  bool damaged = false;
  HeadlessConsole hc;
  for (size_t i = 0; i < keyCount; ++i) hc.keys.Push(table[keyBytes[i] % table.size()]);
  {
    Editor ed(hc.console, fs);
    ed.directory = "nowhere";
    const MenuActions actions = EditorMenu();
    try {
      StartUp(ed, "S.GAM", actions);
    } catch (const KeysExhausted&) {
    } catch (const ProgramExit&) {
    } catch (const FileError& e) {
      damaged = e.Message().find("may be damaged") != std::string::npos;
    }
  }
  auto known = [&](const demo::Bytes& file) {
    return std::find(states.begin(), states.end(), file) != states.end();
  };
  if (!damaged && !known(fs.files["S.GAM"])) __builtin_trap();
  // The next start plays back a journal left behind.
  fs.failAt = fs.failAlsoAt = 0;
  fs.onRemove = nullptr;
  {
    SaveGame next;
    try {
      LoadPlanets(next, fs, "S.GAM");
    } catch (const FileError&) {
      __builtin_trap();
    }
  }
  if (!known(fs.files["S.GAM"])) __builtin_trap();

  const std::vector<uint8_t>& after = fs.files["S.GAM"];
  if (after.size() != save.size()) __builtin_trap();
  // The regions lie in ascending order; compare the gaps between them (and after the last) whole.
  size_t from = kRegions[0].to;
  for (size_t k = 1; k <= std::size(kRegions); ++k) {
    size_t to = k < std::size(kRegions) ? kRegions[k].from : save.size();
    if (std::memcmp(after.data() + from, save.data() + from, to - from) != 0) __builtin_trap();
    if (k < std::size(kRegions)) from = kRegions[k].to;
  }
  return 0;
}
