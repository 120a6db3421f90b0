// The sign-in server origin, the hand-off address and its encodings.
#include "build_settings.h"
#include "desktop-shell/shared-signin/src/url/url.h"

namespace shared_signin {

std::string signin_origin() {
  return std::string("https://") + settings::kAppHost;
}

std::string pct_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                b == '-' || b == '.' || b == '_' || b == '~';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
  }
  return out;
}

std::string next_path(std::string_view address) {
  std::string_view text = trim_white_space(address);
  if (size_t scheme_end = text.find("://"); scheme_end != std::string_view::npos)
    text.remove_prefix(scheme_end + 3);
  size_t start = text.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  std::string result;
  if (text[start] != '/') result = "/";
  result.append(text.substr(start));
  // A path that starts with "//" would read as an authority on the other side.
  size_t drop = 0;
  while (result.size() - drop > 1 && result.compare(drop, 2, "//") == 0) ++drop;
  result.erase(0, drop);
  return result.empty() ? "/" : result;
}

std::string handoff_url(std::string_view ticket, std::string_view next) {
  return signin_origin() + "/api/sso/session?ticket=" + pct_encode(ticket) +
         "&next=" + pct_encode(next);
}

}  // namespace shared_signin
