// Glob patterns for window labels: "*", "?", "[...]", "[!...]"; whole text, case-sensitive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glob {

struct Pattern {
  std::string source;
  // Compiled form is the implementation's own.
};

std::optional<Pattern> compile(std::string_view source);
bool matches(const Pattern& pattern, std::string_view text);

}  // namespace glob
