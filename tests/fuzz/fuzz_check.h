// A failed property of a fuzz program: says which one before libFuzzer prints the input.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_fail(const char* property) {
  std::fprintf(stderr, "fuzz property failed: %s\n", property);
  std::abort();
}
