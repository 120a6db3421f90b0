// The WHATWG URL Pattern Standard: constructor strings, component matching.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace url_pattern {

class UrlPattern;  // compiled form: the implementation's own

// Compiles a constructor string (with an optional base URL); none when it does not compile.
std::shared_ptr<const UrlPattern> compile(std::string_view constructor_string,
                                          std::optional<std::string_view> base = std::nullopt);

// True when the absolute URL text matches all eight components.
bool test(const UrlPattern& pattern, std::string_view url);

}  // namespace url_pattern
