#include "src/main/startup_rules.h"

#include <cstdlib>

#include "build_settings.h"
#include "src/main/own_page.h"
#include "src/main/panel_address.h"
#include "src/main/unicode_text.h"

SwitchSet scan_switches(const std::vector<std::string>& args) {
  SwitchSet found;
  for (const std::string& arg : args) {
    if (arg == "--zelto-signin-state") found.state = true;
    if (arg == "--zelto-signout") found.signout = true;
  }
  return found;
}

void apply_webkit_env_defaults() {
  // overwrite = 0: a variable that is present keeps its value, an empty one included.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

std::string choose_start_address(const std::vector<std::string>& args) {
  const std::string& builtin = builtin_panel_address();
  if (args.size() < 2 || !is_valid_utf8(args[1])) return builtin;
  const auto candidate = url::parse(args[1]);
  if (!candidate || !is_https_on_panel_host(*candidate)) return builtin;
  return args[1];
}

namespace {

std::optional<std::string> trimmed_env(const char* name) {
  const auto value = env_text(name);
  if (!value) return std::nullopt;
  const std::string_view trimmed = trim_white_space(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::string window_title() {
  std::optional<std::string> locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = trimmed_env(name);
    if (locale) break;
  }
  if (!locale || *locale == "C" || *locale == "POSIX" || locale->starts_with("C.")) {
    return "Ambrel";
  }
  std::string tag = *locale;
  if (const auto language = trimmed_env("LANGUAGE")) {
    std::string_view rest = *language;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view item = trim_white_space(rest.substr(0, colon));
      if (!item.empty()) {
        tag = std::string(item);
        break;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return is_persian_lang(tag) ? std::string(settings::kDisplayNameFa) : std::string("Ambrel");
}

bool is_persian_lang(std::string_view tag) {
  if (!is_valid_utf8(tag)) return false;
  const std::string_view trimmed = trim_white_space(tag);
  if (trimmed.empty()) return false;
  std::string primary(trimmed.substr(0, trimmed.find_first_of("-.@_")));
  for (char& c : primary) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return primary == "fa" || primary == "fas" || primary == "per" || primary == "pes" ||
         primary == "prs";
}
