// The head of a request on the private scheme: Origin, key, method, path and content type
// as a page (or anything else) could send them, separated by NUL bytes in the input.
// Nothing may crash; an accepted head names a command, a refusal says why.
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/internal.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  while (fields.size() < 4) {
    size_t cut = rest.find('\0');
    if (cut == std::string_view::npos) break;
    fields.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  fields.push_back(rest);
  while (fields.size() < 5) fields.emplace_back();

  auto head =
      shell::detail::read_request_head(fields[0], fields[1], fields[2], fields[3], fields[4]);
  if (head.ok()) {
    if (head->name.empty()) fuzz_fail("an accepted request names a command");
  } else if (head.error().status != 0 && head.error().message.empty()) {
    fuzz_fail("a refused request says why");
  }
  return 0;
}
