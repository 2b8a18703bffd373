#include "edqsr/empire/main_data_editor.h"

void RunMainDataEditor(Editor&) {}
