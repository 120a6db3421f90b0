#include <cstdio>

int main() {
  std::puts("zelto-ambrel: the window comes with the framework");
  return 0;
}
