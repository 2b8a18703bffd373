#pragma once
// An editor over hand-filled planets, run headless, with helpers to read the list and the panel.
#include <initializer_list>
#include <string>
#include <string_view>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_editor.h"
#include "edqsr/planets/planet_record.h"
#include "platform/headless.h"
#include "support/screen_text.h"

namespace pf = planet_field;

struct PlanetFixture {
  // `count` planets named "Orb1", "Orb2", ... with owner (n mod 7) - 1, both copies alike.
  explicit PlanetFixture(int count) : ed(hc.console, SystemFileSystem()) {
    LoadStaticTables(ed.tables);
    for (int n = 1; n <= count; ++n) {
      PlanetRecord& r = ed.save.planets[n];
      SetPlanetName(r, "Orb" + std::to_string(n));
      SetPlanetField(r, pf::kOwner, n % 7 - 1);
      ed.save.loadedPlanets[n] = r;
    }
    ed.save.planetCount = static_cast<int16_t>(count);
    ed.save.lastRecordPosition = 1 + 184 * count;
    ListWindow& w = ed.planetList;
    w.Place(kPlanetListPlace);
    w.itemCount = static_cast<int16_t>(count);
    w.currentItem = 1;
    w.accepted = 7;  // so a test sees Esc set it
  }

  PlanetRecord& Planet(int n) { return ed.save.planets[n]; }
  int Get(int n, Field f) { return GetPlanetField(ed.save.planets[n], f); }
  void Set(int n, Field f, int v) {
    SetPlanetField(ed.save.planets[n], f, v);
    SetPlanetField(ed.save.loadedPlanets[n], f, v);
  }

  // Runs the editor over the keys; true when it returned (Esc), false when the keys ran out.
  bool Run(std::initializer_list<KeyCode> keys, std::string_view typed = "",
           std::initializer_list<KeyCode> after = {}) {
    hc.keys.Push(keys);
    hc.keys.Type(typed);
    hc.keys.Push(after);
    try {
      RunPlanetEditor(ed, ed.planetList);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  TextScreen& Screen() { return hc.console.Text(); }
  std::string Row(int row, int col = 1, int count = 80) { return RowUtf8(Screen(), row, col, count); }
  // The planet number the panel shows (row 1, between the brackets).
  int ShownPlanet() { return std::stoi(Screen().Text(1, 2, 3)); }
  // The list row that carries the cursor's "»", or 0.
  int CursorRow() {
    for (int row = 2; row <= 24; ++row)
      if (Screen().At(row, 63).ch == 0xAF && Screen().At(row, 63).bg == 7) return row;
    return 0;
  }

  HeadlessConsole hc;
  Editor ed;
};
