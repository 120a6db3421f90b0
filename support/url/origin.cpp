// Origins: tuple origins of the network schemes, blob URLs through their inner URL.
#include "support/url/url_internal.h"

namespace url {

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string out = scheme + "://" + host;
  if (port) {
    out += ':';
    out += std::to_string(*port);
  }
  return out;
}

bool Origin::same_origin(const Origin& other) const {
  if (opaque || other.opaque) return false;
  return scheme == other.scheme && host == other.host && port == other.port;
}

Origin Url::origin() const {
  if (scheme == "blob") {
    auto inner = parse(pathname());
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return Origin{};
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    return Origin{false, scheme, host.value_or(std::string()), port};
  }
  return Origin{};  // file and every other scheme: opaque
}

}  // namespace url
