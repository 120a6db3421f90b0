// The pure rules of the speech commands: text cut, rate option, language part, arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxSpokenScalars = 400;

// The "-r" value: single precision throughout, so 1.995 gives 100.
int32_t speech_rate_option(float rate);

// The part of a language tag before its first "-" or "_".
std::string speech_lang_part(std::string_view lang);

// "-r" R ["-l" L] "--" text.
std::vector<std::string> speak_arguments(float rate, const std::optional<std::string>& lang,
                                         std::string_view text);
