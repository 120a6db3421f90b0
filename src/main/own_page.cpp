/*
 * Reads the window's address at each call, so a main window that has navigated elsewhere no longer
 * counts.
 */
#include "src/main/own_page.h"

#include "framework/window.h"

bool is_own_panel_page(const shell::ShellWindow& window) {
  const auto current = shell::window_current_url(window);
  if (!current) return false;
  const auto page = url::parse(*current);
  return page && is_https_on_panel_host(*page) && window.label == "main";
}
