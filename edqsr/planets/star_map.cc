#include "edqsr/planets/star_map.h"

int ShowStarMap(Editor&, std::span<const int16_t>, int position) { return position; }
