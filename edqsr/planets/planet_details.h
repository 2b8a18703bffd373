#pragma once
// The detail panel left of the planet list: the current planet's values, the key help or the raw bytes,
// and the byte-mask overlay.
#include <cstdint>
#include <span>
#include <string>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_list.h"

// The whole panel for the list's current position (just the key help while the list is empty). Leaves
// 15 on 1 set.
void ShowPlanetDetails(Editor& ed, PlanetList& list);
// One 56-character line per 16 bytes from the cursor: position, hexadecimal cells, characters.
void DumpRecordBytes(TextScreen& screen, std::span<const uint8_t> bytes);
// The bytes of the known fields of a record, coloured by kind, at their places in the raw view.
void OverlayKnownBytes(TextScreen& screen, std::span<const uint8_t> bytes);
