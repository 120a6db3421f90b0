#include <cmath>

#include "src/main/update_rules.h"

int32_t update_percent(uint64_t received, uint64_t total) {
  if (total == 0) return -1;
  const double share =
      std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return static_cast<int32_t>(share > 100.0 ? 100.0 : share);
}
