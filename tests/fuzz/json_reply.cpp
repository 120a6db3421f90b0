// The HTTP reply reader: a status from the first two bytes, a completeness flag, and any body
// are classified without a crash.
#include <cstdint>
#include <string>

#include "desktop-shell/shared-signin/src/net/net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  shared_signin::HttpResponse response;
  response.status = 100 + (data[0] | (data[1] & 1) << 8) % 500;
  response.body_complete = !(data[1] & 2);
  response.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  (void)shared_signin::read_json_reply(std::move(response));
  return 0;
}
