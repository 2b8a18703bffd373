// make-demo-game DIR: writes a complete, invented game directory for trying the editor.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/demo_content.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: make-demo-game DIR\n");
    return 2;
  }
  try {
    demo::WriteDemoGame(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-demo-game: %s\n", e.what());
    return 1;
  }
  std::printf("demo game written to %s\n", argv[1]);
  return 0;
}
