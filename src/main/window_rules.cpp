#include "src/main/window_rules.h"

#include <algorithm>

WindowSize hold_size(const SizeLimits& limits, std::optional<double> width,
                     std::optional<double> height) {
  return {
      std::clamp(width.value_or(limits.default_width), limits.least_width, limits.most_width),
      std::clamp(height.value_or(limits.default_height), limits.least_height, limits.most_height)};
}

std::string extra_window_label(const std::optional<std::string>& label) {
  constexpr std::size_t kMaxLabel = 48;
  std::string out;
  if (label) {
    // Non-ASCII characters are dropped whole, so looking at bytes is enough.
    for (const char c : *label) {
      if (out.size() == kMaxLabel) break;
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
      if (keep) out += c;
    }
  }
  return out.empty() ? std::string(kDefaultExtraLabel) : out;
}
