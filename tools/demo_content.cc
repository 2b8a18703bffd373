/*
 * Builds the byte images of a demo game's files in memory and writes them to a directory. Each
 * file image starts as seeded noise; saved games then get records laid over it at fixed offsets,
 * while the data files get theirs appended, so the noise has to come first. Contents depend only
 * on the arguments and fixed seeds, so equal calls give equal bytes. WriteDemoGame ties the
 * builders together and picks the saved games and their file times.
 */
#include "tools/demo_content.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace demo {
namespace {

// A small linear congruential generator: the same bytes on every run and every machine.
class Dice {
 public:
  // Unsigned 32-bit arithmetic wraps by definition, which the generator relies on here and in
  // Next.
  explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    // The low bits of a power-of-two generator repeat after very few steps, so the lowest eight
    // are dropped and 24 bits are returned.
    return (state_ >> 8) & 0xFFFFFF;
  }
  // Gives 0 to n - 1; n must be at least 1, as the remainder by zero is undefined.
  int Roll(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

// Overwrites in place and never grows the image: a region that does not fit throws before a byte
// is copied.
void Put(Bytes& bytes, size_t offset, std::span<const uint8_t> what) {
  if (offset + what.size() > bytes.size()) throw std::runtime_error("region outside the file image");
  std::copy(what.begin(), what.end(), bytes.begin() + static_cast<ptrdiff_t>(offset));
}

// Texts are told apart only by their closing zero, so an empty text still takes one byte and keeps
// its place in the sequence.
void PutText(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

const char* const kNameStarts[] = {"Bri", "Cal", "Dov", "Esk", "Fen", "Gal",
                                   "Hol", "Ith", "Jor", "Kes", "Lum", "Mor"};
const char* const kNameEnds[] = {"ara", "ellin", "ox", "undra", "ima", "eth", "ovar", "ique", "ast"};

// Planets count from 1. Variant 1, planet 1 gives k = 13, so start 1 and end 4: "Calima"; planet 2
// gives k = 60, "Holovar". A name comes back only after 108 planets.
std::string PlanetNameFor(int variant, int planet) {
  // 12 x 9 = 108 names; a step coprime to 108 spreads them so neighbours differ.
  int k = ((planet - 1) * 47 + variant * 13) % 108;
  return std::string(kNameStarts[k / 9]) + kNameEnds[k % 9];
}

const char* const kDesignNames[] = {"Wayfarer",   "Thornback", "Lanternfly", "Gullwing",
                                    "Bramble",    "Cinderjaw", "Mossback",   "Pikewren",
                                    "Duskrunner", "Saltmarsh", "Ironroot",   "Quillon"};

}  // namespace

Bytes Filler(size_t size, uint32_t seed) {
  Bytes bytes(size);
  Dice dice(seed);
  for (auto& b : bytes) b = static_cast<uint8_t>(dice.Next());
  return bytes;
}

// Keeps at most 12 bytes of the name and leaves the rest of the record zero. A name of 12 bytes or
// more has no zero within those 12.
PlanetRecord NamedPlanet(std::string_view name) {
  PlanetRecord r{};
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 12), r.begin());
  return r;
}

void PutPlanet(Bytes& save, int planet, const PlanetRecord& record) {
  Put(save, static_cast<size_t>(planet - 1) * kPlanetRecordSize, record);
}

void PutReserves(Bytes& save, int32_t value) {
  uint8_t b[4];
  SetField(b, Field{0, 4}, value);
  Put(save, kReservesOffset, b);
}

void PutResearch(Bytes& save, const ResearchRecord& record) { Put(save, kResearchOffset, record); }

// Designs count from 1, so design 1 lies right at the region's offset.
void PutDesign(Bytes& save, int n, const DesignRecord& record) {
  Put(save, static_cast<size_t>(kDesignRegionOffset + (n - 1) * kDesignRecordSize), record);
}

Bytes SaveWithPlanets(const std::vector<std::string>& names, size_t size, uint32_t seed) {
  Bytes save = Filler(size, seed);
  int i = 1;
  for (const auto& name : names) PutPlanet(save, i++, NamedPlanet(name));
  // An all-zero record ends the planet table; without it the noise behind the last name would
  // stand where the next planet goes. A full table has no room for one and gets none.
  if (i <= kMaxPlanets) PutPlanet(save, i, PlanetRecord{});
  return save;
}

PlanetRecord DemoPlanet(int variant, int planet) {
  // The planet number is added to a multiple of 1000, so planets up to 999 share no seed across
  // variants. Every field below draws from this one sequence: adding, removing or moving a roll
  // changes all the values after it.
  Dice dice(static_cast<uint32_t>(variant * 1000 + planet));
  PlanetRecord r = NamedPlanet(PlanetNameFor(variant, planet));
  using namespace planet;
  SetField(r, kXpos, 8 + dice.Roll(352));
  SetField(r, kYpos, 8 + dice.Roll(312));
  SetField(r, kSortKey7, dice.Roll(500));
  int type = dice.Roll(14);
  SetField(r, kPlanetType, type);
  // Type 0 holds no one; type 1 gives 17 to 41 and type 13 gives 101 to 125.
  int maxPop = type == 0 ? 0 : 10 + type * 7 + dice.Roll(25);
  // The cut of 0 to 4 is skipped at zero, so the field cannot go negative; the smallest other
  // result is 17 - 4 = 13.
  SetField(r, kMaxPop1, maxPop - (maxPop ? dice.Roll(5) : 0));
  SetField(r, kMaxPop2, maxPop + dice.Roll(10));
  SetField(r, kMaxPop3, maxPop);
  SetField(r, kDunno1, dice.Roll(0x200));
  SetField(r, kDunno2, dice.Roll(40));
  SetField(r, kGrowth, dice.Roll(4));
  SetField(r, kNotes, dice.Roll(3) == 0 ? 1 + dice.Roll(6) : 0);
  // Six players of nine planets each; the rest belong to no one.
  int owner = planet % 2 == 0 ? (planet / 2) % 9 : -1;
  // In each run of 18 planets, numbers 2 to 10 step 2 go to owners 1 to 5 and 18 to owner 0; 12,
  // 14 and 16 give 6 to 8 and become unowned like the odd ones.
  if (owner > 5) owner = -1;
  SetField(r, kOwner, owner);
  SetField(r, Field{56, 2}, dice.Roll(8));
  // For a planet that is unowned or of type 0, the fields set in this block stay zero from
  // NamedPlanet.
  if (owner >= 0 && maxPop > 0) {
    int pop = 1 + dice.Roll(maxPop);
    SetField(r, kActualPop, pop);
    SetField(r, kFactories, pop * (1 + dice.Roll(4)));
    SetField(r, kProduction, pop * 3 + dice.Roll(50));
    SetField(r, kProduction2, pop * 2 + dice.Roll(30));
    // Five shares that add up to 100.
    int left = 100;
    for (int s = 0; s < 4; ++s) {
      // A share takes at most half of what is left, so after four of them 7 to 100 remain for the
      // fifth: at the least 100, 50, 25, 13, 7.
      int share = dice.Roll(left / 2 + 1);
      SetField(r, Field{kShipShare.offset + 2 * s, 2}, share);
      left -= share;
    }
    SetField(r, Field{kShipShare.offset + 8, 2}, left);
    SetField(r, kMissileBases, dice.Roll(25));
    SetField(r, kShield, 5 * dice.Roll(5));
  }
  SetField(r, Field{60, 2}, dice.Roll(100));
  SetField(r, Field{90, 2}, dice.Roll(3));
  SetField(r, Field{92, 2}, dice.Roll(3));
  SetField(r, kStargate, planet % 17 == 0 ? 1 : 0);
  for (int w = 0; w < 16; ++w)
    SetField(r, Field{kFlagWordsOffset + 2 * w, 2}, dice.Roll(7) == 0 ? 2 : dice.Roll(2));
  SetField(r, kSortKey4, dice.Roll(1000));
  return r;
}

DesignRecord DemoDesign(int variant, int n) {
  Dice dice(static_cast<uint32_t>(variant * 100 + n));
  DesignRecord d{};
  std::string name = kDesignNames[(variant * 5 + n - 1) % 12];
  // Copied without a length check: a design name must stay within 12 bytes, as the noise of the
  // next line starts at byte 12.
  std::copy(name.begin(), name.end(), d.begin());
  for (int i = 12; i < 24; ++i) d[i] = static_cast<uint8_t>(dice.Next());
  using namespace design;
  int hull = (n - 1) % 4;
  SetField(d, kHullSize, hull);
  // Each hull size has its own block of 36 pictures: hull 2 draws from 72 to 107.
  SetField(d, kPicture, hull * 36 + dice.Roll(36));
  for (int w = 0; w < 4; ++w) {
    // The limit is rolled anew for each slot, so slot 0 is always fitted and slot 3 one time in
    // four, and an empty slot may come before a fitted one. Type and count are zero together or
    // not at all.
    bool fitted = w < 1 + dice.Roll(4);
    SetField(d, Field{kWeaponType1.offset + 2 * w, 2}, fitted ? 1 + dice.Roll(63) : 0);
    SetField(d, Field{kWeaponCount1.offset + 2 * w, 2}, fitted ? 1 + dice.Roll(12) : 0);
  }
  SetField(d, kManeuver, dice.Roll(10));
  for (int i = 46; i < 50; ++i) d[i] = static_cast<uint8_t>(dice.Next());
  for (int s = 0; s < 3; ++s)
    SetField(d, Field{kSpecial1.offset + 2 * s, 2}, s < hull ? 1 + dice.Roll(30) : 0);
  SetField(d, kShield, dice.Roll(12));
  SetField(d, kJammer, dice.Roll(11));
  SetField(d, kComputer, dice.Roll(12));
  SetField(d, kArmour, dice.Roll(14));
  SetField(d, kDrive, dice.Roll(8));
  const int defaultHits[] = {3, 18, 100, 600};
  // From the hull's default to just under twice it: 3 to 5 for hull 0, 600 to 1199 for hull 3.
  SetField(d, kHitPoints, defaultHits[hull] + dice.Roll(defaultHits[hull]));
  return d;
}

ResearchRecord DemoResearch(int variant) {
  Dice dice(static_cast<uint32_t>(variant * 7 + 3));
  ResearchRecord r{};
  // The six shares add up to 100; keep that sum when changing one.
  const int allocation[] = {20, 15, 15, 20, 10, 20};
  // The record is laid out as six arrays of six entries, not as one block per research field:
  // two-byte entries start at 0, 12, 48 and 84, four-byte ones at 24 and 60, each array ending
  // where the next begins.
  for (int f = 0; f < 6; ++f) {
    SetField(r, Field{2 * f, 2}, dice.Roll(30));
    SetField(r, Field{12 + 2 * f, 2}, allocation[f]);
    SetField(r, Field{24 + 4 * f, 4}, 150 + dice.Roll(90000));
    SetField(r, Field{48 + 2 * f, 2}, 1 + (variant * 3 + f * 7 + dice.Roll(10)) % 40);
    SetField(r, Field{60 + 4 * f, 4}, dice.Roll(1 << 20));
    SetField(r, Field{84 + 2 * f, 2}, dice.Roll(12));
  }
  return r;
}

int32_t DemoReserves(int variant) { return 4750 + variant * 1234; }

Bytes DemoSaveGame(int variant) {
  // Whatever the calls below do not cover keeps this noise, so a stray write between the regions
  // shows up in a comparison.
  Bytes save = Filler(kDemoSaveSize, static_cast<uint32_t>(variant));
  for (int i = 1; i <= kDemoPlanetCount; ++i) PutPlanet(save, i, DemoPlanet(variant, i));
  PutPlanet(save, kDemoPlanetCount + 1, PlanetRecord{});  // the end of the planet table
  PutReserves(save, DemoReserves(variant));
  PutResearch(save, DemoResearch(variant));
  for (int n = 1; n <= kDesignCount; ++n) PutDesign(save, n, DemoDesign(variant, n));
  return save;
}

Bytes ConfigFile(const std::vector<std::string>& names) {
  Bytes bytes = Filler(kConfigFirstRecord, 34);
  for (const auto& name : names) {
    // Zero padding fills short names, so "Amber Reach" is followed by nine zeros; a name of 20
    // bytes or more fills the record with no zero at its end.
    uint8_t record[20] = {};
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 20), record);
    bytes.insert(bytes.end(), record, record + 20);
  }
  return bytes;
}

Bytes StarmapFile(const std::vector<std::pair<std::string, std::string>>& specials) {
  Bytes bytes = Filler(kSpecialTextsOffset, 232);
  for (const auto& [name, text] : specials) {
    PutText(bytes, name);
    PutText(bytes, text);
  }
  // Noise after the last text means the texts do not end at the end of the file.
  Bytes tail = Filler(1024, 233);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

Bytes ResearchFile(const std::vector<std::string>& techNames, const std::vector<bool>& slotUsed) {
  Bytes bytes = Filler(kTechSlotsOffset, 612);
  Dice dice(2416);
  for (int m = 0; m < kTechSlotCount; ++m) {
    // Slots beyond the end of slotUsed count as unused.
    bool used = m < static_cast<int>(slotUsed.size()) && slotUsed[m];
    // 255 marks an unused slot, and Roll(250) cannot produce it for a used one. Unused slots draw
    // no roll, so switching one on or off changes the bytes of the used slots after it.
    bytes.push_back(used ? static_cast<uint8_t>(dice.Roll(250)) : 255);
    for (int k = 1; k < 6; ++k) bytes.push_back(used ? static_cast<uint8_t>(dice.Roll(256)) : 0);
  }
  // Zeros fill the gap between the slot table and the names. The table must end at or before this
  // offset, or resize would cut it.
  bytes.resize(kTechNamesOffset, 0);
  for (const auto& name : techNames) PutText(bytes, name);
  bytes.resize(bytes.size() + 256, 0);
  return bytes;
}

std::vector<std::pair<std::string, std::string>> DemoSpecials() {
  return {
      {"Cargo Lattice", "Carries extra supply pods between systems"},
      {"Quiet Hull", "Dampens the hull's glow at long range"},
      {"Prism Baffle", "Splits incoming beams into harmless light"},
      {"Tether Field", "Holds a nearby craft in place for one round"},
      {"Drift Anchor", "Keeps the ship steady in gravity tides"},
      {"Lantern Array", "Lights up hidden craft within two squares"},
      {"Mender Swarm", "Tiny drones patch the hull after each round"},
      {"Wake Splitter", "Leaves a false trail for pursuers"},
      {"Coil Harpoon", "Drags a smaller ship alongside"},
      {"Ember Sails", "Gathers starlight for a burst of speed"},
      {"Hollow Keel", "Stores a second crew in reserve"},
      {"Glass Mirror", "Returns part of every beam to its source"},
      {"Thistle Mines", "Scatters drifting charges behind the ship"},
      {"Choir Beacon", "Calls allied ships to the same square"},
      {"Pale Shroud", "Makes the ship look like a passing comet"},
      {"Root Tap", "Draws power from a planet's core while in orbit"},
      {"Ward Lattice", "Shields a friendly ship next to this one"},
      {"Tide Engine", "Moves the ship one extra square each turn"},
      {"Bell Jammer", "Rings every scanner in range deaf for a round"},
      {"Marrow Plating", "Grows back one layer of armour per turn"},
      {"Sable Net", "Catches small craft before they can flee"},
      {"Vesper Lens", "Sharpens aim against distant targets"},
      {"Brass Lung", "Lets the crew survive a breached hull"},
      {"Cinder Wake", "Burns anything that follows too closely"},
      {"Wisp Decoys", "Three phantom ships draw enemy fire"},
      {"Spindle Drill", "Bores through planetary shields"},
      {"Loom Gate", "Folds space to leap between two beacons"},
      {"Frost Skin", "Cools the hull against heat weapons"},
      {"Echo Chamber", "Repeats the last volley at half strength"},
      {"Starwell Core", "An ancient power source of unknown make"},
  };
}

std::vector<std::string> DemoTechNames() {
  // 17 x 11 = 187 names.
  const char* const first[] = {"Amber",  "Hollow", "Woven",  "Silent", "Prism",  "Lumen",
                               "Tidal",  "Cinder", "Velvet", "Glass",  "Spiral", "Dusk",
                               "Copper", "Frost",  "Echo",   "Vapor",  "Marrow"};
  const char* const second[] = {"Lattice", "Engine",  "Weave", "Array",   "Loom",  "Keel",
                                "Veil",    "Spindle", "Lens",  "Furnace", "Chorus"};
  std::vector<std::string> names;
  // The first word repeats every 17 names, and by then the second has moved on by 18, which is 7
  // modulo 11. So no pair repeats within 187 names: 0 is "Amber Lattice", 17 is "Amber Spindle".
  for (int i = 0; i < kTechNameCount; ++i)
    names.push_back(std::string(first[i % 17]) + " " + second[(i / 17 + i) % 11]);
  return names;
}

std::vector<bool> DemoTechSlots() {
  // 187 of the 300 slots used, spread evenly; slot 1 is one of the gaps.
  std::vector<bool> used(kTechSlotCount);
  // A slot is used when the scaled count reaches a new whole number: slot 1 gives 187 / 300 = 0,
  // slot 2 gives 374 / 300 = 1 and is used, slot 3 stays at 1 and is a gap.
  for (int m = 1; m <= kTechSlotCount; ++m)
    used[m - 1] = (m * kTechNameCount) / kTechSlotCount > ((m - 1) * kTechNameCount) / kTechSlotCount;
  return used;
}

std::vector<std::string> DemoConfigNames() {
  // Records 4-6 hold no name: the reader skips them, so the fourth name belongs to the fourth saved game.
  return {"Amber Reach", "Second Dawn", "The Long Night", "", "", "", "Last Stand", ""};
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a write that fails only then,
  // as well as a failed open.
  out.close();
  if (!out) throw std::runtime_error(path + ": cannot be written");
}

// Creates the directory if needed and replaces files of the same names. An error throws midway and
// leaves the files already written.
void WriteDemoGame(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) throw std::runtime_error(directory + ": " + ec.message());
  auto path = [&](const char* name) { return (fs::path(directory) / name).string(); };

  WriteFileBytes(path("CONFIG.QSR"), ConfigFile(DemoConfigNames()));
  WriteFileBytes(path("STARMAP.EXE"), StarmapFile(DemoSpecials()));
  WriteFileBytes(path("RESEARCH.LBX"), ResearchFile(DemoTechNames(), DemoTechSlots()));

  // Each saved game newer than the one before; SAVE7.GAM is the newest.
  struct Save {
    const char* name;
    int variant;
    std::chrono::hours age;
  };
  const Save saves[] = {{"SAVE1.GAM", 1, std::chrono::hours(24 * 5)},
                        {"SAVE2.GAM", 2, std::chrono::hours(24 * 3)},
                        {"SAVE3.GAM", 3, std::chrono::hours(26)},
                        {"SAVE7.GAM", 7, std::chrono::hours(2)}};
  // Read once, so the gaps between the files' times are exactly the differences in age.
  auto now = fs::file_time_type::clock::now();
  for (const Save& s : saves) {
    WriteFileBytes(path(s.name), DemoSaveGame(s.variant));
    // Has to follow the write, which sets the file's time to the present.
    fs::last_write_time(path(s.name), now - s.age, ec);
    if (ec) throw std::runtime_error(path(s.name) + ": " + ec.message());
  }
}

}  // namespace demo
