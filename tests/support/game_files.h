#pragma once
// Game files for tests, built with the demo content writers (tools/demo_content.h).
#include <string>
#include <vector>

#include "tools/demo_content.h"

// n planet names that start with letters (upper and lower case mixed).
inline std::vector<std::string> LetterNames(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    char first = static_cast<char>(i % 2 == 0 ? 'A' + i % 26 : 'a' + i % 26);
    names.push_back(std::string(1, first) + "world" + std::to_string(i + 1));
  }
  return names;
}
