// Texts written into page scripts.
#pragma once

#include <string>
#include <string_view>

// A double-quoted ECMAScript string literal whose value is the text.
std::string quote_script_text(std::string_view text);

// The two-byte language from LC_ALL, LC_MESSAGES, LANG, or "".
std::string boot_language();
