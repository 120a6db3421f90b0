// The URL serialiser and the API getters.
#include "support/url/url_internal.h"

namespace url {

namespace detail {

// Builds the URL text and its parts from the stored fields, which are written as they are with no
// further encoding. href and pathname share append_path, so both print the path alike. An opaque
// path is copied verbatim; otherwise each segment gets a "/" in front, so {"a", ""} prints as
// "/a/" and an empty list prints nothing.
void append_path(std::string& out, const Url& url) {
  if (url.has_opaque_path) {
    out += url.opaque_path;
    return;
  }
  for (const auto& segment : url.path) {
    out += '/';
    out += segment;
  }
}

}  // namespace detail

std::string Url::href() const {
  std::string out;
  // This is only an estimate for reserve; a wrong figure costs a reallocation or some spare
  // memory, not a wrong result.
  size_t size = scheme.size() + 4 + username.size() + password.size() + opaque_path.size() +
                (host ? host->size() : 0) + (query ? query->size() + 1 : 0) +
                (fragment ? fragment->size() + 1 : 0) + 8;
  for (const auto& segment : path) size += segment.size() + 1;
  out.reserve(size);
  out += scheme;
  out += ':';
  if (host) {
    out += "//";
    // A password without a username prints as ":secret@".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out += ':';
        out += password;
      }
      out += '@';
    }
    out += *host;
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
    // Keeps "//" at the path's start from reading as an authority when parsed again.
    out += "/.";
  }
  detail::append_path(out, *this);
  // Presence decides here, not content: an empty query still prints its "?", whereas search()
  // returns "" for it. Fragment and hash() differ in the same way.
  if (query) {
    out += '?';
    out += *query;
  }
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  return out;
}

std::string Url::protocol() const {
  return scheme + ":";
}

std::string Url::hostname() const {
  return host ? *host : std::string();
}

std::string Url::host_and_port() const {
  if (!host) return std::string();
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

std::string Url::port_text() const {
  return port ? std::to_string(*port) : std::string();
}

std::string Url::pathname() const {
  std::string out;
  detail::append_path(out, *this);
  return out;
}

std::string Url::search() const {
  return query && !query->empty() ? "?" + *query : std::string();
}

std::string Url::hash() const {
  return fragment && !fragment->empty() ? "#" + *fragment : std::string();
}

}  // namespace url
