// The checks on the head of a channel request, apart from WebKit so that they can be fuzzed.
#include <glib.h>

#include <algorithm>
#include <cctype>

#include "framework/internal.h"

namespace shell::detail {
namespace {

// An Origin the access rule can judge: a serialised origin, never the opaque "null".
bool valid_origin(std::string_view origin) {
  return !origin.empty() && origin != "null" && origin.find("://") != std::string_view::npos;
}

std::string media_type(std::string_view text) {
  std::string value(text.substr(0, text.find(';')));
  auto space = [](unsigned char c) { return std::isspace(c); };
  value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), space));
  value.erase(std::find_if_not(value.rbegin(), value.rend(), space).base(), value.end());
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value;
}

support::Failure<RequestRefusal> refuse(unsigned status, std::string message) {
  return support::fail(RequestRefusal{status, std::move(message)});
}

}  // namespace

support::Result<RequestHead, RequestRefusal> read_request_head(std::string_view origin,
                                                               std::string_view key,
                                                               std::string_view method,
                                                               std::string_view path,
                                                               std::string_view content_type) {
  if (!valid_origin(origin)) return refuse(403, "the request has no valid Origin");
  if (!invoke_key_matches(key)) return refuse(0, "");
  if (method != "POST") return refuse(405, "the command channel takes POST requests only");

  RequestHead head;
  if (!path.empty() && path.front() == '/') {
    const std::string escaped(path.substr(1));
    if (char* name = g_uri_unescape_string(escaped.c_str(), nullptr)) {
      head.name = name;
      g_free(name);
    }
  }
  if (head.name.empty()) return refuse(400, "the request names no command");

  const std::string type = media_type(content_type);
  if (type == "application/octet-stream") {
    head.bytes = true;
  } else if (type != "application/json") {
    return refuse(415, "unsupported content type `" + type +
                           "`: use application/json or application/octet-stream");
  }
  return head;
}

}  // namespace shell::detail
