#pragma once
// Finding a planet by typing: a one-line prompt over the bottom row of the planet editor, the list
// following the text to the first planet (in the list's order) whose name begins with it, letter case
// ignored, or whose number it is ("#12").
#include <string>
#include <string_view>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_list.h"
#include "platform/key_codes.h"

struct PlanetFind {
  bool open = false;
  std::string text;
  int from = 1;       // the list position when the prompt opened
  TextScreen before;  // the screen then, put back by Esc (and its bottom row by Enter)
};

// The list position of the first planet the text finds, or 0.
int FindPlanet(const SaveGame& save, const PlanetList& list, std::string_view text);

void OpenPlanetFind(TextScreen& screen, PlanetFind& find, int cur);
// The prompt over the bottom row, the cursor after the text; after every redraw while open.
void DrawPlanetFind(TextScreen& screen, const PlanetFind& find);

enum class FindStep {
  kStay,  // nothing to draw but the prompt (a key that does nothing sounds the error tone)
  kMove,  // the list moved: its page and the panel follow
  kGo,    // Enter: the prompt is gone, the list stays where it went
  kBack,  // Esc: the screen and the list as before the prompt
};
// A key while the prompt is open.
FindStep PlanetFindKey(Editor& ed, PlanetList& list, PlanetFind& find, KeyCode key);
