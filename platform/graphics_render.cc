#include "platform/graphics_render.h"

// Placeholder until the star map's renderer lands.
std::string RenderGraphicsFrame(const GraphicsScreen&, const TerminalCaps&) { return std::string(); }
