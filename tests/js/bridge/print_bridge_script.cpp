// Writes the embedded bridge script to standard output, so the page-script tests run the
// very text the executable carries.
#include <cstdio>

#include "page-scripts/bridge_script.h"

int main() {
  const std::string_view text = desktop_bridge_script();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
