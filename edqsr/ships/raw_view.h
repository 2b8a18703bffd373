#pragma once
// A hexadecimal and character dump of a run of bytes, 16 to a line, under a numbered header.
#include <cstdint>
#include <span>
#include <string>

#include "platform/text_screen.h"

// The header and one line per 16 bytes, each followed by a line end, at the cursor in the current
// colours. An empty run writes nothing.
void DumpBytesWithHeader(TextScreen& screen, std::span<const uint8_t> bytes);

// One dump line (77 characters) for up to 16 bytes whose first byte is at 1-based position `position`.
std::string DumpLine(int position, std::span<const uint8_t> bytes);
