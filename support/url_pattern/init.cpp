// Processing of component dictionaries, for patterns and for inputs to match.
#include "support/url/url.h"
#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

namespace {

using C = Component;

// Builds the component dictionary that is compiled or matched, from the caller's own components
// and an optional base URL. process_init first copies from the base what the caller left open,
// then overwrites it with the caller's components, protocol first because the later steps read it
// from the result. In pattern mode the caller's text is kept as pattern syntax and text from the
// base is escaped; in url mode the caller's values go through the canonicalize functions. The
// first failure ends the work.
bool has_any(const Init& init, std::initializer_list<C> components) {
  for (C c : components)
    if (init[c]) return true;
  return false;
}

// Text from a base URL is literal. Unescaped, a "(" or "*" in its path would turn into syntax once
// the result is parsed as a pattern.
std::string process_base_url_string(const std::string& input, InitType type) {
  return type == InitType::pattern ? escape_pattern_string(input) : input;
}

bool is_absolute_pathname(const std::string& input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  // A pattern may also write its leading slash as "\/" or "{/", which takes two characters to
  // recognise.
  if (type == InitType::url || input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string strip_prefix(const std::string& value, char c) {
  return !value.empty() && value[0] == c ? value.substr(1) : value;
}

}  // namespace

support::Result<Init> process_init(const Init& init, InitType type) {
  Init result;
  if (type == InitType::url)
    for (auto& component : result.components) component = "";
  std::optional<url::Url> base;
  if (init.base_url) {
    base = url::parse(*init.base_url);
    if (!base) return support::fail("invalid base URL \"" + *init.base_url + "\"");
    // A base component is inherited only if the caller gave neither it nor one listed before it.
    // With just a pathname given, protocol, hostname and port come from the base, while search and
    // hash do not.
    if (!init[C::protocol]) result[C::protocol] = process_base_url_string(base->scheme, type);
    if (type != InitType::pattern &&
        !has_any(init, {C::protocol, C::hostname, C::port, C::username}))
      result[C::username] = process_base_url_string(base->username, type);
    if (type != InitType::pattern &&
        !has_any(init, {C::protocol, C::hostname, C::port, C::username, C::password}))
      result[C::password] = process_base_url_string(base->password, type);
    if (!has_any(init, {C::protocol, C::hostname}))
      result[C::hostname] = process_base_url_string(base->host.value_or(""), type);
    // Needs no escaping: digits mean nothing special in a pattern.
    if (!has_any(init, {C::protocol, C::hostname, C::port}))
      result[C::port] = base->port ? std::to_string(*base->port) : std::string();
    if (!has_any(init, {C::protocol, C::hostname, C::port, C::pathname}))
      result[C::pathname] = process_base_url_string(base->pathname(), type);
    if (!has_any(init, {C::protocol, C::hostname, C::port, C::pathname, C::search}))
      result[C::search] = process_base_url_string(base->query.value_or(""), type);
    if (!has_any(init, {C::protocol, C::hostname, C::port, C::pathname, C::search, C::hash}))
      result[C::hash] = process_base_url_string(base->fragment.value_or(""), type);
  }
  bool pattern = type == InitType::pattern;
  // Leaves the result untouched on failure. In pattern mode the plain string converts to a
  // successful Result, so both modes share this path.
  auto apply = [&](C c, support::Result<std::string> value) -> support::Status<> {
    if (!value) return support::fail(value.error());
    result[c] = std::move(*value);
    return support::ok_status();
  };
  support::Status<> s = support::ok_status();
  if (const auto& v = init[C::protocol]) {
    std::string stripped = !v->empty() && v->back() == ':' ? v->substr(0, v->size() - 1) : *v;
    s = apply(C::protocol, pattern ? stripped : canonicalize_protocol(stripped));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::username]) {
    s = apply(C::username, pattern ? *v : canonicalize_username(*v));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::password]) {
    s = apply(C::password, pattern ? *v : canonicalize_password(*v));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::hostname]) {
    s = apply(C::hostname, pattern ? *v : canonicalize_hostname(*v, result[C::protocol]));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::port]) {
    s = apply(C::port, pattern ? *v : canonicalize_port(*v, result[C::protocol]));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::pathname]) {
    std::string pathname = *v;
    // A relative path replaces what follows the last "/" of the base path: "d" against "/a/b/c"
    // has its slash at 4, keeps "/a/b/" and gives "/a/b/d". An empty pathname counts as relative
    // too. Cutting after escaping is sound because "/" is not among the escaped characters.
    if (base && !base->has_opaque_path && !is_absolute_pathname(pathname, type)) {
      std::string base_path = process_base_url_string(base->pathname(), type);
      std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (!pattern) {
      // Either given or inherited by now. With no protocol known, the path is treated like that of
      // a special scheme.
      const std::string protocol = result[C::protocol].value_or("");
      auto canonical = protocol.empty() || url::is_special_scheme(protocol)
                           ? canonicalize_pathname(pathname)
                           : canonicalize_opaque_pathname(pathname);
      s = apply(C::pathname, std::move(canonical));
      if (!s) return support::fail(s.error());
    } else {
      result[C::pathname] = std::move(pathname);
    }
  }
  if (const auto& v = init[C::search]) {
    std::string stripped = strip_prefix(*v, '?');
    s = apply(C::search, pattern ? stripped : canonicalize_search(stripped));
    if (!s) return support::fail(s.error());
  }
  if (const auto& v = init[C::hash]) {
    std::string stripped = strip_prefix(*v, '#');
    s = apply(C::hash, pattern ? stripped : canonicalize_hash(stripped));
    if (!s) return support::fail(s.error());
  }
  return result;
}

}  // namespace url_pattern::detail
