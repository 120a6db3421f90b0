/*
 * Compares whole parsed hosts, so a subdomain of the panel's host does not match.
 */
#include "src/main/own_page.h"
#include "src/main/panel_address.h"

bool is_https_on_panel_host(const url::Url& address) {
  const auto panel = url::parse(builtin_panel_address());
  if (!panel || !panel->host) return false;
  return address.scheme == "https" && address.host && *address.host == *panel->host;
}
