// The WHATWG URL Pattern Standard: constructor strings, component dictionaries, matching.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace url_pattern {

class UrlPattern;  // compiled form: the implementation's own

// The eight components, in the standard's order.
enum class Component { protocol, username, password, hostname, port, pathname, search, hash };
inline constexpr std::size_t kComponentCount = 8;
inline constexpr std::array<std::string_view, kComponentCount> kComponentNames = {
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

// A component dictionary (the standard's URLPatternInit).
struct Init {
  std::array<std::optional<std::string>, kComponentCount> components;
  std::optional<std::string> base_url;

  std::optional<std::string>& operator[](Component c) {
    return components[static_cast<std::size_t>(c)];
  }
  const std::optional<std::string>& operator[](Component c) const {
    return components[static_cast<std::size_t>(c)];
  }
};

struct Options {
  bool ignore_case = false;
};

struct CompileError {
  enum class Kind {
    invalid,      // the standard rejects the pattern
    unsupported,  // a regular-expression group other than the two wildcard forms
  };
  Kind kind = Kind::invalid;
  std::string message;
};

using Compiled = support::Result<std::shared_ptr<const UrlPattern>, CompileError>;

// Compiles a constructor string (with an optional base URL); none when it does not compile.
std::shared_ptr<const UrlPattern> compile(std::string_view constructor_string,
                                          std::optional<std::string_view> base = std::nullopt);

// The same with options and the reason on failure.
Compiled compile_string(std::string_view constructor_string, std::optional<std::string_view> base,
                        Options options);
// Compiles a component dictionary.
Compiled compile_init(const Init& init, Options options = {});

// The component's canonical pattern string (the standard's getters).
const std::string& pattern_text(const UrlPattern& pattern, Component component);

struct ComponentMatch {
  std::string input;
  // Group name and value, in group order; none for a group that took no part in the match.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct Match {
  std::array<ComponentMatch, kComponentCount> components;
  const ComponentMatch& operator[](Component c) const {
    return components[static_cast<std::size_t>(c)];
  }
};

// Matches a URL text, resolved against base when given; none when either does not parse or
// any component does not match. A match that would need more than 1000 nested repetitions
// of a group with a prefix or suffix ("{/:segment}*" over 1000 segments) counts as none.
std::optional<Match> exec(const UrlPattern& pattern, std::string_view url,
                          std::optional<std::string_view> base = std::nullopt);
// Matches a component dictionary; none when it does not canonicalise or does not match.
std::optional<Match> exec(const UrlPattern& pattern, const Init& input);

// True when the absolute URL text matches all eight components.
bool test(const UrlPattern& pattern, std::string_view url);

}  // namespace url_pattern
