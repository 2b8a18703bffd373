#include "platform/terminal_render.h"

std::string SgrForeground(int, bool) { return ""; }
std::string SgrBackground(int, bool) { return ""; }
void TextFrameRenderer::SetTrueColour(bool trueColour) { trueColour_ = trueColour; }
std::string TextFrameRenderer::Render(const TextScreen&) { return ""; }
