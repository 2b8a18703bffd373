#pragma once
#include "edqsr/editor.h"

// The ship design editor: browses designs 1-6, writes browsing changes at once. Returns on Esc.
void RunShipDesignEditor(Editor& ed);
