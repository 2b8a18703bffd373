#pragma once
// The main menu with the three editors behind its keys, as the program runs it.
#include "edqsr/start_up.h"

MenuActions EditorMenu();
