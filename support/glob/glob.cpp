#include "support/glob/glob.h"

#include <fnmatch.h>

namespace glob {

std::optional<Pattern> compile(std::string_view source) {
  // fnmatch works on C strings: a NUL inside would cut the pattern short.
  if (source.find('\0') != std::string_view::npos) return std::nullopt;
  return Pattern{std::string(source)};
}

bool matches(const Pattern& pattern, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  // Without FNM_PATHNAME and FNM_PERIOD, "*" also takes "/" and a leading "."; without
  // escapes, "\" is an ordinary character.
  return fnmatch(pattern.source.c_str(), std::string(text).c_str(), FNM_NOESCAPE) == 0;
}

}  // namespace glob
