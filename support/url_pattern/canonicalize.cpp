// The standard's component canonicalisation callbacks, run through our URL parser.
#include <cctype>

#include "support/url/url.h"
#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

namespace {

// The URL parser drops ASCII tab and newline from all of its input.
std::string without_tab_or_newline(std::string_view value) {
  std::string out;
  for (char c : value)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

url::Url dummy_url() {
  // Parsed once, on the first call; each caller gets its own copy, so its setters cannot disturb
  // later calls.
  static const url::Url dummy = *url::parse("https://dummy.invalid/");
  return dummy;
}

}  // namespace

support::Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // The value is placed in front of a fixed host and the scheme is read back, so the parser does
  // both the check and the normalising.
  auto parsed = url::parse(std::string(value) + "://dummy.test");
  if (!parsed) return support::fail("invalid protocol \"" + std::string(value) + "\"");
  return parsed->scheme;
}

support::Result<std::string> canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url u = dummy_url();
  // The dummy has a host and is not a file URL, so the setter's guard lets the value through to
  // the encoding.
  u.set_username(value);
  return u.username;
}

support::Result<std::string> canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url u = dummy_url();
  u.set_password(value);
  return u.password;
}

// The hostname state of the URL parser under a hostname state override.
support::Result<std::string> canonicalize_hostname(std::string_view value,
                                                   std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // An input with no protocol yet is treated like the special dummy URL.
  bool special = !protocol || protocol->empty() || url::is_special_scheme(*protocol);
  std::string input = without_tab_or_newline(value);
  std::string buffer;
  bool inside_brackets = false;
  for (char c : input) {
    // Outside brackets a ":" would begin a port, which a hostname may not carry; inside, as in
    // "[::1]", it belongs to the address.
    if (c == ':' && !inside_brackets)
      return support::fail("invalid hostname \"" + std::string(value) + "\"");
    // A delimiter ends the host and the rest is dropped: "a.com/x" gives "a.com". A backslash
    // counts as one for special schemes only.
    if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    buffer.push_back(c);
  }
  // Reached by input such as "/x", where nothing precedes the delimiter. With a scheme that is not
  // special the empty buffer goes on to the host parser.
  if (special && buffer.empty())
    return support::fail("invalid hostname \"" + std::string(value) + "\"");
  auto host = url::parse_host(buffer, !special);
  if (!host) return support::fail("invalid hostname \"" + std::string(value) + "\"");
  return *host;
}

support::Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  for (char c : value) {
    // Characters are checked one by one and the address is not parsed, so pieces of an address
    // pass too. "[::AB]" becomes "[::ab]", while a dotted IPv4 tail is refused. The casts matter
    // because the cctype functions are undefined for negative values.
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '[' && c != ']' && c != ':')
      return support::fail("invalid IPv6 hostname \"" + std::string(value) + "\"");
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// The port state of the URL parser under a port state override.
support::Result<std::string> canonicalize_port(std::string_view value,
                                               std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  std::string input = without_tab_or_newline(value);
  std::string digits;
  for (char c : input) {
    // Reading stops at the first other character: "80x" counts as 80, but "x80" leaves no digits
    // and fails.
    if (c < '0' || c > '9') break;
    digits.push_back(c);
  }
  if (digits.empty()) return support::fail("invalid port \"" + std::string(value) + "\"");
  unsigned long port = 0;
  for (char c : digits) {
    port = port * 10 + static_cast<unsigned long>(c - '0');
    // Testing after every digit keeps the sum small, so a long run of digits cannot overflow it.
    // Leading zeros are harmless: "0080" comes out as "80".
    if (port > 65535) return support::fail("port out of range \"" + std::string(value) + "\"");
  }
  // Without a protocol the default is that of https, so "443" becomes "". An empty protocol that
  // is present has no default, and "443" is kept.
  auto default_port = url::default_port(protocol ? *protocol : std::string_view("https"));
  if (default_port && *default_port == port) return std::string();
  return std::to_string(port);
}

support::Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  bool leading_slash = value[0] == '/';
  // The setter would make a relative value absolute, so it gets a "/-" prefix that is cut off
  // afterwards. The "-" also keeps a leading ".." from being resolved as a dot segment: "../a" is
  // parsed as "/-../a" and comes back as "../a".
  std::string modified = leading_slash ? std::string(value) : "/-" + std::string(value);
  url::Url u = dummy_url();
  u.set_pathname(modified);
  std::string result = u.pathname();
  // Dot segments can consume the prefix: "x/../.." leaves just "/", and substr(2) would throw on a
  // string that short.
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  return result;
}

// The opaque path state: C0 controls and non-ASCII are encoded, "?" and "#" end the path.
support::Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  std::string input = without_tab_or_newline(value);
  // The cut must come before the encoding, since this set leaves "?" and "#" as they are.
  std::size_t end = input.find_first_of("?#");
  if (end != std::string::npos) input.resize(end);
  return url::percent_encode(input, url::EncodeSet::kC0Control);
}

support::Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  // The dummy's https scheme is special, so the query is encoded with the special-query set and
  // "'" becomes "%27".
  url::Url u = dummy_url();
  // The setter drops one leading "?": give it one so that the value arrives whole.
  u.set_search("?" + std::string(value));
  return u.query.value_or("");
}

support::Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  url::Url u = dummy_url();
  // As in the search case, the setter removes this added "#", so a value "#a" keeps its own.
  u.set_hash("#" + std::string(value));
  return u.fragment.value_or("");
}

}  // namespace url_pattern::detail
