// Pieces shared by the parser's source files; not part of the module's interface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/url/url.h"

namespace url::detail {

inline bool is_ascii_alpha(int c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_hex(int c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline bool is_ascii_alnum(int c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
}
inline int hex_value(int c) {
  return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool in_encode_set(unsigned char c, EncodeSet set);
// Appends input (valid UTF-8) to out, percent-encoding the bytes in the set.
void append_encoded(std::string& out, std::string_view input, EncodeSet set);
inline void append_encoded(std::string& out, char c, EncodeSet set) {
  append_encoded(out, std::string_view(&c, 1), set);
}

// True when input is well-formed UTF-8.
bool is_valid_utf8(std::string_view input);
// Appends input to out with each ill-formed subsequence replaced by U+FFFD.
void append_utf8_replacing(std::string& out, std::string_view input);

bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

// IPv4: failure is none. `ends_in_number` decides whether a domain goes to the IPv4 parser.
std::optional<uint32_t> parse_ipv4(std::string_view input);
bool ends_in_number(std::string_view domain);
void append_ipv4(std::string& out, uint32_t address);

using Ipv6Address = std::array<uint16_t, 8>;
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
void append_ipv6(std::string& out, const Ipv6Address& address);

std::optional<std::string> parse_opaque_host(std::string_view input);

// A Windows drive letter: an ASCII alpha followed by ":" or "|" (normalized: ":" only).
inline bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
inline bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s);

enum class State {
  kNone,  // no state override
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// The basic URL parser over url. With an override it edits url in place, as the API
// setters need; false is failure (url may then be partly edited, as the standard has it).
bool basic_parse(std::string_view input, const Url* base, Url& url, State state_override);

// URL path serializing, appended to out.
void append_path(std::string& out, const Url& url);

}  // namespace url::detail
