#include "src/main/own_page.h"

#include "framework/window.h"
#include "src/main/panel_address.h"
#include "support/url/url.h"

bool is_own_panel_page(const shell::ShellWindow& window) {
  const auto panel = url::parse(builtin_panel_address());
  if (!panel || !panel->host) return false;
  const auto current = shell::window_current_url(window);
  if (!current) return false;
  const auto page = url::parse(*current);
  if (!page || page->scheme != "https") return false;
  if (!page->host || *page->host != *panel->host) return false;
  return window.label == "main";
}
