#include "framework/acl/compile.h"
#include "support/url/url.h"

namespace shell::acl {

bool is_local_origin(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed || !parsed->host) return false;
  // Scheme and host of the local origin; the base address is that same origin, so an
  // address under it passes this test already. The application registers no own schemes.
  return parsed->scheme == kLocalScheme && *parsed->host == kLocalHost;
}

}  // namespace shell::acl
