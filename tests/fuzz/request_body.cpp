// What a page puts in a command request: the invoke key header, the body as JSON or as
// bytes, and the argument decoders over the payload. The first byte picks the payload kind
// and the key header's length; nothing may crash, and a refused JSON body says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/command.h"
#include "framework/internal.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t key_size = std::min<size_t>(data[0] >> 2, rest.size());
  (void)shell::detail::invoke_key_matches(rest.substr(0, key_size));
  std::string_view body = rest.substr(key_size);

  shell::CommandCall call;
  call.name = "fuzz_command";
  if (data[0] & 1) {
    call.payload.data = std::vector<uint8_t>(body.begin(), body.end());
  } else {
    auto parsed = shell::detail::parse_json_body(body);
    if (!parsed.ok()) {
      if (parsed.error().empty()) fuzz_fail("a refused JSON body says why");
      return 0;
    }
    call.payload.data = std::move(parsed).value();
    (void)shell::detail::json_text(*call.payload.json());
  }
  for (std::string_view key : {"text", "id", "total", "rate", "filename", "b64", ""}) {
    (void)shell::arg_required_text(call, key);
    (void)shell::arg_optional_text(call, key);
    (void)shell::arg_optional_f32(call, key);
    (void)shell::arg_optional_f64(call, key);
    (void)shell::arg_optional_u64(call, key);
  }
  return 0;
}
