// Addresses, the sign-in directory rule and the encoding helpers of the shared sign-in.
#pragma once

#include <string>
#include <string_view>

namespace shared_signin {

// "https://" and the platform's application host: every sign-in call starts with it.
std::string signin_origin();

// The per-user sign-in directory, from ZELTO_SIGNIN_DIR, XDG_RUNTIME_DIR, TMPDIR and HOME.
std::string signin_dir();

// "zelto-signin-" and eight hex digits of the low half of 64-bit FNV-1a over `home`;
// a null or non-UTF-8 `home` hashes no bytes.
std::string signin_dir_name(const char* home);

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string pct_encode(std::string_view text);

// The path, query and fragment of an address, always starting with exactly one "/".
std::string next_path(std::string_view address);

// The hand-off page address that carries a ticket and the next path.
std::string handoff_url(std::string_view ticket, std::string_view next);

// Strips Unicode White_Space from both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

}  // namespace shared_signin
