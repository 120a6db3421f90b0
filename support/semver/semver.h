// Semantic Versioning 2.0.0 version strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace semver {

struct Version {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre_release;     // "" when absent
  std::string build_metadata;  // "" when absent
};

// None when the text is not a valid version.
std::optional<Version> parse_version(std::string_view text);

}  // namespace semver
