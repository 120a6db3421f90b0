// The host parser: IPv6 literals, opaque hosts, domains (and IPv4 among them).
#include "support/url/url_internal.h"

namespace url {
namespace detail {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::string out;
  out.reserve(input.size());
  append_encoded(out, input, EncodeSet::kC0Control);
  return out;
}

}  // namespace detail

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto address = detail::parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    std::string out = "[";
    detail::append_ipv6(out, *address);
    out += ']';
    return out;
  }
  if (is_opaque) {
    if (detail::is_valid_utf8(input)) return detail::parse_opaque_host(input);
    std::string repaired;
    detail::append_utf8_replacing(repaired, input);
    return detail::parse_opaque_host(repaired);
  }
  // domain_to_ascii repairs ill-formed UTF-8 in the decoded bytes itself.
  auto ascii = input.find('%') == std::string_view::npos ? domain_to_ascii(input)
                                                         : domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  if (detail::ends_in_number(*ascii)) {
    auto address = detail::parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    std::string out;
    detail::append_ipv4(out, *address);
    return out;
  }
  return ascii;
}

}  // namespace url
