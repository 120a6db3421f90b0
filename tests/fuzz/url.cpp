// Any byte string: the parser must not crash, and a parsed href must parse to itself.
#include "support/url/url.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = url::parse(input);
  if (!parsed) return 0;
  std::string href = parsed->href();
  auto again = url::parse(href);
  if (!again || again->href() != href) fuzz_fail("a parsed href parses to itself");
  return 0;
}
