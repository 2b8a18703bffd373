#include "edqsr/ships/ship_editor.h"

void RunShipDesignEditor(Editor& ed) { (void)ed; }
