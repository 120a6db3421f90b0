// UTF-8 and Unicode helpers shared by the start-up rules and the commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Decodes the scalar at text[pos] and advances pos; none (pos moved by one) on a bad byte.
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& pos);

bool is_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t scalar);

// Unicode White_Space trimmed from both ends (the text must be valid UTF-8).
std::string_view trim_white_space(std::string_view text);

// The first max_scalars scalar values of a valid UTF-8 text.
std::string_view cut_scalars(std::string_view text, std::size_t max_scalars);

// Full Unicode lower-case mapping, independent of any locale.
std::string to_lower_full(std::string_view text);

// The environment variable as Unicode text: none when absent or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

// The text with each byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);
