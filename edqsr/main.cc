#include <cstdio>

int main() {
  std::puts("edqsr: not built yet");
  return 0;
}
