#include "src/main/script_text.h"
#include "src/main/unicode_text.h"

std::string boot_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env_text(name);
    if (!value) continue;
    // Unlike the title rule: no trimming, and a prefix that is not two bytes passes the turn.
    const std::string prefix = value->substr(0, value->find_first_of("_.-@"));
    std::string lower = to_lower_full(prefix);
    if (lower.size() == 2) return lower;
  }
  return "";
}
