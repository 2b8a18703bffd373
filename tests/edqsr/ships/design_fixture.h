#pragma once
// Invented tables and designs for the ship design editor's tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edqsr/editor.h"
#include "edqsr/ships/ship_design.h"
#include "platform/headless.h"
#include "support/temp_dir.h"

// Tables with short invented names, so screen expectations do not depend on the built-in texts.
inline void FillDesignTables(GameTables& t) {
  t.hullSizeNames = {"SMALL", "MEDIUM", "LARGE", "HUGE"};
  t.hullDefaultHits = {3, 18, 100, 600};
  t.pictureColourNames = {"", "Blue", "Green", "Purple", "Red", "White", "Yellow"};
  t.armourBonus = {0, 50, 50, 125, 125, 150, 150, 175, 200, 350, 250, 425, 300, 500};
  for (int i = 0; i < 14; ++i) t.armourNames[i] = "HULLPLATE " + std::to_string(i);
  for (int i = 0; i < 12; ++i) t.shieldNames[i] = "SCREEN " + std::to_string(i);
  for (int i = 0; i < 11; ++i) t.jammerNames[i] = "BAFFLE " + std::to_string(i);
  for (int i = 0; i < 8; ++i) t.driveNames[i] = "THRUSTER " + std::to_string(i);
  for (int i = 0; i < 12; ++i) t.computerNames[i] = "ABACUS " + std::to_string(i);
  t.weaponNames[0] = "None";
  for (int i = 1; i < 64; ++i) t.weaponNames[i] = "ZAPPER " + std::to_string(i);
  t.weaponNames[12] = "EXTREMELY LONG GLOWING SPEAR CANNON";
  t.specialNames[0] = "No Special";
  t.specialTexts[0] = "Nothing";
  for (int i = 1; i < 31; ++i) {
    t.specialNames[i] = "GADGET " + std::to_string(i);
    t.specialTexts[i] = "Does gadget thing " + std::to_string(i);
  }
}

// A design with every interpreted field set and recognisable filler in the uninterpreted bytes.
inline ShipDesign SampleDesign(const std::string& name = "KESTREL IV") {
  namespace f = design_field;
  ShipDesign d{};
  for (size_t i = 0; i < name.size() && i < 12; ++i) d[i] = static_cast<uint8_t>(name[i]);
  for (int i = 12; i < 24; ++i) d[i] = static_cast<uint8_t>(0xA0 + i);
  for (int i = 46; i < 50; ++i) d[i] = static_cast<uint8_t>(0x11 * (i - 45));
  SetDesignField(d, f::kHullSize, 1);
  SetDesignField(d, f::kPicture, 30);
  const int types[4] = {3, 0, 12, 0}, counts[4] = {4, 0, 2, 0};
  for (int i = 0; i < 4; ++i) {
    SetDesignField(d, f::kWeaponType[i], types[i]);
    SetDesignField(d, f::kWeaponCount[i], counts[i]);
  }
  SetDesignField(d, f::kManeuver, 2);
  SetDesignField(d, f::kSpecial[0], 5);
  SetDesignField(d, f::kShield, 3);
  SetDesignField(d, f::kJammer, 2);
  SetDesignField(d, f::kComputer, 4);
  SetDesignField(d, f::kArmour, 1);
  SetDesignField(d, f::kDrive, 2);
  SetDesignField(d, f::kHitPoints, 250);
  return d;
}

// A saved game of `size` bytes of patterned filler with the six designs in place.
inline std::vector<uint8_t> GameBytes(const std::vector<ShipDesign>& designs, size_t size = 51200) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
  for (size_t n = 0; n < designs.size(); ++n) {
    std::copy(designs[n].begin(), designs[n].end(), bytes.begin() + DesignOffset(static_cast<int>(n + 1)));
  }
  return bytes;
}

inline std::vector<ShipDesign> SixDesigns() {
  const char* names[] = {"KESTREL IV", "MUDSKIPPER", "LANTERN", "OXBOW", "PEBBLE", "ZEPHYRINE"};
  std::vector<ShipDesign> designs;
  for (const char* name : names) designs.push_back(SampleDesign(name));
  return designs;
}

// The design's bytes inside a whole file image.
inline ShipDesign DesignIn(const std::vector<uint8_t>& file, int n) {
  ShipDesign d{};
  std::copy_n(file.begin() + DesignOffset(n), d.size(), d.begin());
  return d;
}
inline void PutDesign(std::vector<uint8_t>& file, int n, const ShipDesign& d) {
  std::copy(d.begin(), d.end(), file.begin() + DesignOffset(n));
}

// An editor over a saved game in a temporary directory, with the invented tables.
struct DesignEditorFixture {
  explicit DesignEditorFixture(std::vector<uint8_t> bytes, FileSystem& fs = SystemFileSystem())
      : original(std::move(bytes)), ed(hc.console, fs) {
    dir.Write("game1.gam", original);
    FillDesignTables(ed.tables);
    LoadPlanets(ed.save, fs, dir.File("game1.gam"));
  }
  std::vector<uint8_t> Bytes() const { return dir.Read("game1.gam"); }
  TextScreen& Screen() { return hc.console.Text(); }

  TempDir dir;
  std::vector<uint8_t> original;
  HeadlessConsole hc;
  Editor ed;
};
