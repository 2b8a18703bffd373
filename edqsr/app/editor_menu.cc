/*
 * Fills the main menu's three actions with lambdas that hand the caller's editor on to the planet,
 * ship and empire editors.
 */
#include "edqsr/app/editor_menu.h"

#include "edqsr/empire/main_data_editor.h"
#include "edqsr/planets/planet_editor.h"
#include "edqsr/ships/ship_editor.h"

MenuActions EditorMenu() {
  MenuActions actions;
  actions.planets = [](Editor& e, ListWindow& w) { RunPlanetEditor(e, w); };
  actions.ships = [](Editor& e) { RunShipDesignEditor(e); };
  actions.empire = [](Editor& e) { RunMainDataEditor(e); };
  return actions;
}
