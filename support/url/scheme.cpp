// The special schemes and their default ports.
#include "support/url/url_internal.h"

namespace url {
namespace {

// Answers whether a scheme is special and which default port it has, from one fixed table. Both
// public lookups go through find_special, which compares exactly, so callers must pass the scheme
// in lower case and without ":".
struct SpecialScheme {
  std::string_view name;
  std::optional<uint16_t> port;
};

constexpr SpecialScheme kSpecial[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special(std::string_view scheme) {
  // These limits are the shortest and longest names in the table ("ws", "https"); a longer entry
  // would need them raised.
  if (scheme.size() < 2 || scheme.size() > 5) return nullptr;
  for (const auto& s : kSpecial) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return find_special(scheme) != nullptr;
}

std::optional<uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* s = find_special(scheme);
  // No port is the answer both for "file" and for a scheme that is not special.
  return s ? s->port : std::nullopt;
}

bool Url::is_special() const {
  return is_special_scheme(scheme);
}

}  // namespace url
