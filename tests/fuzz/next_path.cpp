// The next path of a sign-in hand-off: any address gives a path that starts with exactly
// one "/", so it can never name another host.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop-shell/shared-signin/src/url/url.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string address(reinterpret_cast<const char*>(data), size);
  std::string path = shared_signin::next_path(address);
  if (path.empty() || path[0] != '/' || (path.size() > 1 && path[1] == '/')) {
    fuzz_fail("next_path starts with exactly one \"/\"");
  }
  (void)shared_signin::handoff_url("ticket", path);
  return 0;
}
