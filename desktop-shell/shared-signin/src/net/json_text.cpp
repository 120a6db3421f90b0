// JSON text of the stored record and of the request bodies, written by hand so that the
// escapes and the member order are exactly the ones the platform's peers expect.
#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {

std::string json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string request_body(const std::map<std::string, BodyValue>& members) {
  // std::map orders std::string keys bytewise (char_traits compares as unsigned char).
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out.push_back(',');
    out += json_string(key);
    out.push_back(':');
    if (const auto* text = std::get_if<std::string>(&value))
      out += json_string(*text);
    else
      out += std::get<bool>(value) ? "true" : "false";
  }
  out.push_back('}');
  return out;
}

}  // namespace shared_signin
