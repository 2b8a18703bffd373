#pragma once
// Alt-H on every screen: the screen's whole key list from the key reference (the one --help keys prints),
// over the screen in its colours, until a key; the screen is then as it was.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "edqsr/editor.h"

// Makes Alt-H show the help of the screen named by ed.helpScreens, wherever a key is waited for.
void InstallKeyHelp(Editor& ed);

// The screens whose keys Alt-H shows while this lives; the ones before come back after.
class HelpScreens {
 public:
  HelpScreens(Editor& ed, std::initializer_list<std::string_view> screens)
      : ed_(ed), before_(std::move(ed.helpScreens)) {
    ed.helpScreens = screens;
  }
  ~HelpScreens() { ed_.helpScreens = std::move(before_); }
  HelpScreens(const HelpScreens&) = delete;
  HelpScreens& operator=(const HelpScreens&) = delete;

 private:
  Editor& ed_;
  std::vector<std::string_view> before_;
};

// The lines of the help for those screens, each at most 78 characters.
std::vector<std::string> KeyHelpLines(const std::vector<std::string_view>& screens);
// Shows them over the screen until a key other than PgUp and PgDn (which page when they are more than fit).
void ShowKeyHelp(Editor& ed);
