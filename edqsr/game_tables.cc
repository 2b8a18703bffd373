/*
 * Fills GameTables with the names shown for the numbers in a saved game. Some are fixed lists set
 * here; the others are read from the game's own data files. Those reads go through one helper that
 * turns a file error into empty bytes, so the tables keep their full size and merely hold blank
 * entries when a file is absent or short. LoadGameTexts records which files were missing, and
 * MissingGameTextsNotice words its notice from those flags, so it has to run afterwards.
 */
#include "edqsr/game_tables.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "edqsr/save_game.h"

namespace {

constexpr char kConfigFile[] = "config.qsr";
constexpr char kStarmapFile[] = "starmap.exe";
constexpr char kResearchFile[] = "research.lbx";

// Texts are kept to what a one-byte length can hold.
constexpr size_t kMaxTextLength = 255;

// Reads zero-terminated texts one after another. A text running into the end of the file ends there; past
// the end every text is empty.
class TextReader {
 public:
  // Only a reference is kept, so the bytes must outlive the reader. The position may lie past
  // their end, as happens with a short or missing file.
  TextReader(const KnownBytes& bytes, size_t position) : bytes_(bytes), pos_(position) {}

  // With the bytes A, B, zero, C the calls give AB, then C, then empty texts, while the position
  // goes 0, 3, 4 and stays there.
  std::string Next() {
    if (pos_ >= bytes_.size()) return std::string();
    const uint8_t* begin = bytes_.data() + pos_;
    const void* zero = std::memchr(begin, 0, bytes_.size() - pos_);
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - begin) : bytes_.size() - pos_;
    // Only the returned text is cut to the limit. The position moves on by the full length, so an
    // overlong text does not shift the ones after it.
    std::string text(reinterpret_cast<const char*>(begin), std::min(length, kMaxTextLength));
    pos_ += length;
    if (pos_ < bytes_.size()) ++pos_;  // the zero byte
    return text;
  }

 private:
  const KnownBytes& bytes_;
  size_t pos_;
};

// How much of a data file is read past the start of its texts: far more than the texts take, and a file
// of any size (a sparse one, a device) costs no more than this.
constexpr size_t kTextWindow = 64 * 1024;

// Up to `size` bytes of a game data file from `offset`; a missing file, or one that ends sooner, gives
// fewer. A file that cannot be read reads as empty and is named in `problems`.
// Not zero-filled first: every byte kept is read.
KnownBytes ReadGameFile(FileSystem& fs, const std::string& directory, const char* name, size_t offset,
                        size_t size, std::vector<std::string>& problems, bool* missing = nullptr) {
  std::string path = FindInDirectoryNoCase(directory, name);
  KnownBytes bytes;
  try {
    GameFile file(fs, path, FileSystem::Mode::kRead);
    int64_t length = file.Size();
    // A file that ends at or before the offset gives no bytes, yet it counts neither as missing
    // nor as a problem. With offset 100 and size 50, a file of 120 bytes gives 20.
    if (length > static_cast<int64_t>(offset)) {
      bytes.resize(static_cast<size_t>(
          std::min<int64_t>(length - static_cast<int64_t>(offset), static_cast<int64_t>(size))));
      file.ReadAt(static_cast<int64_t>(offset), bytes.data(), bytes.size());
    }
    // Closing inside the try block means a FileError from it is handled like a failed read.
    file.Close();
  } catch (const FileError& e) {
    // The buffer may already have its size without having been filled, so a failed read must not
    // hand it on.
    bytes.clear();
    // The error is told apart by its message, so both sides must take their wording from the same
    // source. A missing file is not listed as a problem; it only sets the flag, if the caller
    // passed one.
    if (e.Message() != ErrorText(ENOENT)) {
      problems.push_back(path + " cannot be read (" + e.Message() + "); its texts are left out");
    } else if (missing) {
      *missing = true;
    }
  }
  return bytes;
}

}  // namespace

void LoadStaticTables(GameTables& t) {
  // Fields are numbered from 1, so position 0 is blank. Position is the lookup number here and in
  // the lists below, so inserting or reordering entries renames existing values.
  t.techFieldNames = {"",           "Computers", "Construction", "Force Fields", "Planetology",
                      "Propulsion", "Weapons"};
  t.planetTypeNames = {"No Habitable Planets2",
                       "Radiated",
                       "Toxic",
                       "Inferno",
                       "Dead",
                       "Tundra",
                       "Barren",
                       "Minimal",
                       "Desert",
                       "Steppe",
                       "Arid",
                       "Ocean",
                       "Jungle",
                       "Terran",
                       ""};
  t.planetNoteNames = {"Normal", "Ultra Poor", "Poor",   "Artifacts", "Rich",  "Ultra Rich",
                       "4xTech", "Hostile",    "?NULL?", "?Fertile?", "?Gaia?"};
  t.planetGrowthNames = {"Hostile", "Nothing", "Fertile", "Gaia", "?NULL?"};
  // Missiles come in pairs (*2 then *5); later pairs add "+n", multiple-warhead kinds "mirvs".
  t.weaponNames = {"None",
                   "SPARK GUN",
                   "PULSE LANCE",
                   "KESTREL *2",
                   "KESTREL *5",
                   "HEAVY SPARK GUN",
                   "ARC PROJECTOR",
                   "SHARD CANNON",
                   "MERLIN *2+1",
                   "MERLIN *5+1",
                   "HEAVY PULSE LANCE",
                   "FLAK SWARM *5",
                   "RAIL SLINGER",
                   "TETHER BEAM",
                   "OSPREY *2+2",
                   "OSPREY *5+2",
                   "HEAVY ARC PROJECTOR",
                   "PRISM EMITTER",
                   "CLUSTER CHARGE *10",
                   "HARRIER *2+3",
                   "HARRIER *5+3",
                   "HEAVY SHARD CANNON",
                   "QUENCH RAY",
                   "HEAVY RAIL SLINGER",
                   "SHRIKE *2+4 mirvs",
                   "SHRIKE *5+4 mirvs",
                   "SIPHON BEAM",
                   "HEAVY PRISM EMITTER",
                   "CONDOR *2+5",
                   "CONDOR *5+5",
                   "STATIC WHIP",
                   "HEAVY TETHER BEAM",
                   "GLASS STORM *5",
                   "SUNDER CANNON",
                   "HEAVY QUENCH RAY",
                   "GRIFFIN *2+6 mirvs",
                   "GRIFFIN *5+6 mirvs",
                   "RIPPLE PROJECTOR",
                   "HEAVY SIPHON BEAM",
                   "VOID SPIKE",
                   "HEAVY STATIC WHIP",
                   "TALON *2+7",
                   "TALON *5+7",
                   "NOVA SHEAR",
                   "HEAVY SUNDER CANNON",
                   "SPINDLE BOMB *10",
                   "HEAVY RIPPLE PROJECTOR",
                   "CORONA LASH",
                   "ROC *2+8 mirvs",
                   "ROC *5+8 mirvs",
                   "HEAVY VOID SPIKE",
                   "LATTICE BREAKER",
                   "HEAVY NOVA SHEAR",
                   "STARFALL LANCE",
                   "HEAVY CORONA LASH",
                   "PHOENIX *2+9",
                   "PHOENIX *5+9",
                   "HEAVY LATTICE BREAKER",
                   "ECLIPSE ENGINE",
                   "HEAVY STARFALL LANCE",
                   "SHATTERPOINT ARRAY",
                   "THUNDERHEAD *2+10 mirvs",
                   "THUNDERHEAD *5+10 mirvs",
                   "GRAND WORLDSPLITTER ARRAY"};
  t.computerNames = {"None",    "MARK I",   "MARK II",   "MARK III", "MARK IV", "MARK V",
                     "MARK VI", "MARK VII", "MARK VIII", "MARK IX",  "MARK X",  "MARK XI"};
  t.driveNames = {"SOLAR SAIL",   "EMBER DRIVE", "CINDER DRIVE",  "TIDE DRIVE",
                  "VORTEX DRIVE", "FOLD DRIVE",  "LATTICE DRIVE", "RIFT DRIVE"};
  // This list is built by appending, so it is emptied first; otherwise a second call would double
  // it.
  t.armourNames.clear();
  // Each armour takes two neighbouring positions, the plain one even and its II odd: KORVANITE is
  // fourth in the list, so it lands on 6 and KORVANITE II on 7.
  for (const char* armour :
       {"IRONWEAVE", "CERAMESH", "BASALTINE", "KORVANITE", "LUMITHRAL", "OBSIDRITE", "STELLACITE"}) {
    t.armourNames.push_back(armour);
    t.armourNames.push_back(std::string(armour) + " II");
  }
  // Fourteen values, one for each name the loop above adds; a new armour needs two more here.
  t.armourBonus = {0, 50, 50, 125, 125, 150, 150, 175, 200, 350, 250, 425, 300, 500};
  // The classes skip some numerals, so from position 8 on the position is no longer the class: 8
  // is CLASS IX and 11 is CLASS XV.
  t.shieldNames = {"None",     "CLASS I",   "CLASS II", "CLASS III", "CLASS IV",   "CLASS V",
                   "CLASS VI", "CLASS VII", "CLASS IX", "CLASS XI",  "CLASS XIII", "CLASS XV"};
  t.jammerNames = {"None",      "JAMMER I",   "JAMMER II",   "JAMMER III", "JAMMER IV", "JAMMER V",
                   "JAMMER VI", "JAMMER VII", "JAMMER VIII", "JAMMER IX",  "JAMMER X"};
  t.hullSizeNames = {"SMALL", "MEDIUM", "LARGE", "HUGE"};
  t.hullDefaultHits = {3, 18, 100, 600};
  t.pictureColourNames = {"", "Blue", "Green", "Purple", "Red", "White", "Yellow"};
}

void LoadGameTexts(GameTables& tables, FileSystem& fs, const std::string& directory) {
  // ReadGameFile only ever sets these flags, so they are cleared here for a repeated load. The
  // list of problems is not cleared and keeps growing.
  tables.starmapMissing = tables.researchMissing = false;
  // One entry more than there are specials lets their numbers 1 to kSpecialCount index directly,
  // with 0 standing for none.
  tables.specialNames.assign(kSpecialCount + 1, "");
  tables.specialTexts.assign(kSpecialCount + 1, "");
  tables.specialNames[0] = "No Special";
  tables.specialTexts[0] = "Nothing";
  KnownBytes starmap = ReadGameFile(fs, directory, kStarmapFile, kSpecialTextsOffset, kTextWindow,
                                    tables.problems, &tables.starmapMissing);
  // The bytes already start at the texts, so reading begins at 0.
  TextReader specials(starmap, 0);
  for (int i = 1; i <= kSpecialCount; ++i) {
    // Names and texts alternate in the file, so these two calls must stay in this order. An empty
    // text still uses up its zero byte and keeps the pairs in step.
    tables.specialNames[i] = specials.Next();
    tables.specialTexts[i] = specials.Next();
  }

  // The slots come first, then the names.
  static_assert(kTechSlotsOffset + kTechSlotCount * kTechSlotSize <= kTechNamesOffset);
  // A single read covers the slots, the gap after them and the names, so positions below count
  // from the start of the slots, not of the file.
  KnownBytes research = ReadGameFile(fs, directory, kResearchFile, kTechSlotsOffset,
                                     kTechNamesOffset - kTechSlotsOffset + kTextWindow, tables.problems,
                                     &tables.researchMissing);
  tables.techNames.assign(kTechNameCount + 1, "");
  TextReader names(research, kTechNamesOffset - kTechSlotsOffset);
  for (int i = 1; i <= kTechNameCount; ++i) tables.techNames[i] = names.Next();

  // A slot beyond the end of the file holds no technology.
  tables.techIndex.assign(kTechSlotCount + 1, 0);
  // Names are stored only for occupied slots, so n counts those: if slots 1 and 3 are occupied and
  // 2 is not, they get 1, 2 and 0. TechLabel shows an index of 0 as an empty slot.
  int16_t n = 0;
  for (int m = 1; m <= kTechSlotCount; ++m) {
    size_t at = static_cast<size_t>(m - 1) * kTechSlotSize;
    // The first byte of a slot alone decides whether it is occupied. The size test comes first so
    // that a short file is not read past its end.
    if (at < research.size() && research[at] != kNoTechnology) tables.techIndex[m] = ++n;
  }
}

std::string MissingGameTextsNotice(const GameTables& tables, const std::string& directory) {
  // Only absent files count here. One that exists but cannot be read is reported through the
  // problems list instead.
  if (!tables.starmapMissing && !tables.researchMissing) return "";
  const bool both = tables.starmapMissing && tables.researchMissing;
  const std::string files = both                    ? std::string(kStarmapFile) + " and " + kResearchFile
                            : tables.starmapMissing ? kStarmapFile
                                                    : kResearchFile;
  const std::string lost = both                    ? "the special devices' and the technologies' names are"
                           : tables.starmapMissing ? "the special devices' names and texts are"
                                                   : "the technologies' names are";
  // The directory is given in full because it may be a relative one such as a single dot, which
  // would tell the user little.
  return "the game's " + files + (both ? " are" : " is") + " not in " + AbsolutePath(directory) + ", so " +
         lost + " unknown (start edqsr in the game's directory)";
}

void ReadConfigNames(GameTables& tables, FileSystem& fs, const std::string& directory) {
  // Slots that get no name keep these zero bytes, which sets them apart from filled slots, whose
  // names are padded with blanks.
  for (std::string& name : tables.configNames) name.assign(kConfigRecordSize, '\0');
  // No flag is passed for a missing file, so its absence goes unreported and leaves all slots
  // blank.
  KnownBytes config = ReadGameFile(fs, directory, kConfigFile, 0, kTextWindow, tables.problems);
  int n = 0;
  // Ends with the file or once all slots are filled, whichever comes first.
  for (size_t pos = kConfigFirstRecord; pos < config.size() && n < kConfigSlots; pos += kConfigRecordSize) {
    // The last record may be cut short by the end of the file; it is taken as far as it goes.
    size_t end = std::min(pos + kConfigRecordSize, config.size());
    std::string record(config.begin() + static_cast<std::ptrdiff_t>(pos),
                       config.begin() + static_cast<std::ptrdiff_t>(end));
    // A record turned down here takes no slot, so the names are packed together and a slot number
    // need not be the record's place in the file.
    if (!IsLetter(record)) continue;
    record = record.substr(0, record.find('\0'));  // no zero byte: all 20 characters
    // Whatever followed the zero byte is replaced by blanks: a four-letter name ends up with 16 of
    // them.
    record.resize(kConfigRecordSize, ' ');
    // The count is raised before use, so names start at slot 1 and slot 0 keeps its zero bytes.
    tables.configNames[++n] = record;
  }
}
