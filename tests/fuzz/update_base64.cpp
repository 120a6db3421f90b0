// The update chunk decoder: any text decodes or is refused without a crash, and the standard
// encoding of any bytes (with blanks and padding) decodes back to those bytes.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/main/update_rules.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto decoded = decode_base64(text); decoded && decoded->size() > size / 4 * 3 + 3) {
    fuzz_fail("decoded text is at most 3/4 of its length");
  }

  gchar* encoded = g_base64_encode(data, size);
  std::string wrapped;
  for (size_t i = 0; encoded[i]; ++i) {
    if (i && i % 76 == 0) wrapped += "\r\n";
    wrapped += encoded[i];
  }
  g_free(encoded);
  auto round = decode_base64(wrapped);
  if (!round || round->size() != size ||
      (size && std::string_view(reinterpret_cast<const char*>(round->data()), size) != text)) {
    fuzz_fail("encoded bytes decode back to themselves");
  }
  return 0;
}
