// Start-up rules that need no window: switches, WebKit defaults, start address, title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SwitchSet {
  bool state = false;    // --zelto-signin-state
  bool signout = false;  // --zelto-signout
};

// Every argument, the program name included, compared byte for byte.
SwitchSet scan_switches(const std::vector<std::string>& args);

// Sets WEBKIT_DISABLE_DMABUF_RENDERER and WEBKIT_DISABLE_COMPOSITING_MODE to "1" when absent.
void apply_webkit_env_defaults();

// The built-in panel address, or args[1] as typed when it is https on the same host.
std::string choose_start_address(const std::vector<std::string>& args);

std::string window_title();
bool is_persian_lang(std::string_view tag);
