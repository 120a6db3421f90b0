// The shared sign-in record reader: any stored text is read or refused without a crash, and
// a record it accepts writes out to a text that reads back to the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = shared_signin::parse_shared_record(text);
  if (!record) return 0;
  auto again = shared_signin::parse_shared_record(shared_signin::shared_record_json(*record));
  if (!again || again->v != record->v || again->user_id != record->user_id ||
      again->refresh_token != record->refresh_token || again->updated_at != record->updated_at) {
    fuzz_fail("an accepted record reads back from its own text");
  }
  return 0;
}
