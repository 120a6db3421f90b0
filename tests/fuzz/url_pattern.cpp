// A pattern and a URL, split at the first newline: compiling and matching must not crash,
// and test() must agree with exec() on every URL.
#include "support/url_pattern/url_pattern.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\n');
  std::string_view pattern_text = input.substr(0, cut);
  std::string_view url = cut == std::string_view::npos ? "" : input.substr(cut + 1);

  url_pattern::Options options;
  options.ignore_case = !pattern_text.empty() && (pattern_text[0] & 1);
  auto compiled = url_pattern::compile_string(pattern_text, std::nullopt, options);
  if (!compiled.ok()) return 0;
  const url_pattern::UrlPattern& pattern = **compiled;
  for (size_t i = 0; i < url_pattern::kComponentCount; ++i) {
    (void)url_pattern::pattern_text(pattern, static_cast<url_pattern::Component>(i));
  }
  bool matched = url_pattern::exec(pattern, url).has_value();
  if (url_pattern::test(pattern, url) != matched) fuzz_fail("test() agrees with exec()");

  // The same URL as a component dictionary exercises the other canonicalisation path.
  url_pattern::Init init;
  init[url_pattern::Component::pathname] = std::string(url);
  (void)url_pattern::exec(pattern, init);
  return 0;
}
