#include "edqsr/planets/planet_editor.h"

void RunPlanetEditor(Editor& ed, ListWindow& window) {
  (void)ed;
  window.accepted = 0;
}
