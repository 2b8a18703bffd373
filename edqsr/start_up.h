#pragma once
// Start-up, the progress lines and the main menu.
#include <functional>
#include <string>

#include "edqsr/editor.h"

// The editors the main menu enters. The program's entry wires them; an empty one does nothing.
struct MenuActions {
  std::function<void(Editor&, ListWindow&)> planets;  // Enter, with the planet list settings
  std::function<void(Editor&)> ships;                 // F1
  std::function<void(Editor&)> empire;                // F2
};

// Title, start-up values, choice of saved game (commandLineName as typed, "" for none), loading with progress
// lines, then the main menu. Returns when the user quits; throws ProgramExit for the other ends.
void StartUp(Editor& ed, const std::string& commandLineName, const MenuActions& actions);
void MainMenu(Editor& ed, const MenuActions& actions);
