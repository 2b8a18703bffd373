#pragma once
// The terminal's answer to the primary device-attributes question (ESC [ c).
#include <string>

// True when the answer (ESC [ ? 62 ; 4 ; 22 c, possibly among other bytes) lists attribute 4, sixel.
bool DeviceAttributesHaveSixel(const std::string& answer);
