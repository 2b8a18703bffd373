#pragma once
#include "edqsr/editor.h"

// The treasury and research screen. Returns on Esc.
void RunMainDataEditor(Editor& ed);
