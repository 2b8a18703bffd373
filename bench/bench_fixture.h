#pragma once
// The demo game's 108 planets in an editor with a headless console, and a planet list window as the
// main menu hands it over.
#include "edqsr/editor.h"
#include "edqsr/game_tables.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "tools/demo_content.h"

struct PlanetBenchFixture {
  PlanetBenchFixture() {
    LoadStaticTables(ed.tables);
    for (int p = 1; p <= demo::kDemoPlanetCount; ++p) {
      ed.save.planets[p] = demo::DemoPlanet(1, p);
      ed.save.loadedPlanets[p] = ed.save.planets[p];
      ed.save.planetPositions[p] = (p - 1) * kPlanetRecordSize;
    }
    ed.save.planetCount = demo::kDemoPlanetCount;
    ed.save.lastRecordPosition = 1 + kPlanetRecordSize * (demo::kDemoPlanetCount - 1);
    window.frameStyle = 2;
    window.left = 57;
    window.width = 22;
    window.top = 1;
    window.height = 24;
    window.itemCount = demo::kDemoPlanetCount;
    window.currentItem = 1;
  }

  HeadlessConsole hc;
  Editor ed{hc.console, SystemFileSystem()};
  ListWindow window;
};
