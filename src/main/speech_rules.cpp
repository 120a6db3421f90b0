/*
 * Turns the page's speech settings into the speech program's argument list, without starting
 * anything.
 */
#include "src/main/speech_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Maps a factor around 1.0 to a percentage offset: 1.25 gives 25, 0.1 gives -90, and 3.0 is held
// to 2.0 and gives 100. NaN passes through the clamp and ends as 0.
int32_t speech_rate_option(float rate) {
  const float r = std::clamp(rate, 0.1f, 2.0f);
  const float x = std::round((r - 1.0f) * 100.0f);
  int32_t option = 0;
  if (std::isnan(x)) {
    option = 0;
  } else if (x >= 2147483648.0f) {
    option = std::numeric_limits<int32_t>::max();
  } else if (x < -2147483648.0f) {
    option = std::numeric_limits<int32_t>::min();
  } else {
    option = static_cast<int32_t>(x);
  }
  return std::clamp(option, -100, 100);
}

std::string speech_lang_part(std::string_view lang) {
  // "fa-IR" gives "fa"; without a separator the whole text is kept.
  return std::string(lang.substr(0, lang.find_first_of("-_")));
}

std::vector<std::string> speak_arguments(float rate, const std::optional<std::string>& lang,
                                         std::string_view text) {
  std::vector<std::string> args{"-r", std::to_string(speech_rate_option(rate))};
  if (lang) {
    args.push_back("-l");
    args.push_back(speech_lang_part(*lang));
  }
  // Ends the options, so a text starting with a dash is spoken and not read as a switch.
  args.push_back("--");
  args.emplace_back(text);
  return args;
}
