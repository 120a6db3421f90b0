// A URL parser and serialiser that follows the WHATWG URL Standard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {

// An origin: a tuple (scheme, host, port) or an opaque origin.
struct Origin {
  bool opaque = true;
  std::string scheme;
  std::string host;  // serialised host
  std::optional<uint16_t> port;

  // "null" for an opaque origin, else scheme "://" host [":" port].
  std::string serialize() const;
  // Opaque origins are never equal to anything, themselves included.
  bool same_origin(const Origin& other) const;
};

struct Url {
  std::string scheme;  // lower-cased, without ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised host; "" is the empty host; none is null
  std::optional<uint16_t> port;     // none when absent or the scheme's default
  bool has_opaque_path = false;
  std::string opaque_path;        // when has_opaque_path
  std::vector<std::string> path;  // segments, when !has_opaque_path
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;

  // The API getters of the standard.
  std::string href() const;
  std::string protocol() const;       // scheme + ":"
  std::string hostname() const;       // host or ""
  std::string host_and_port() const;  // the "host" getter
  std::string port_text() const;      // "" or the decimal port
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query
  std::string hash() const;    // "" or "#" + fragment
  Origin origin() const;

  // The API setters of the standard (they run the parser with a state override and
  // leave the URL unchanged where the standard says so).
  void set_protocol(std::string_view value);
  void set_username(std::string_view value);
  void set_password(std::string_view value);
  void set_host(std::string_view value);
  void set_hostname(std::string_view value);
  void set_port(std::string_view value);
  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);
};

// The basic URL parser: none on failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
std::optional<Url> parse(std::string_view input, std::string_view base);

// The host parser on its own (for URL Pattern canonicalisation): the serialised host.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// The percent-encode sets of the standard, each a superset of the one before it
// (special-query and path both extend query).
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo, kComponent };

// UTF-8 percent-encodes every byte of input that is in the set (invalid UTF-8 is first
// replaced by U+FFFD, as the standard's UTF-8 decode does).
std::string percent_encode(std::string_view input, EncodeSet set);
// Percent-decodes bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

// Domain to ASCII with the standard's options (beStrict false); none on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

// The default port of a special scheme, if it has one.
std::optional<uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace url
