#include "src/main/setup_shell.h"

#include "framework/window.h"
#include "page-scripts/bridge_script.h"
#include "src/main/media_policy.h"
#include "src/main/script_text.h"
#include "src/main/update_slot.h"
#include "src/signin/signin.h"
#include "support/url/url.h"

namespace {
constexpr const char* kLocalPage = "shell://localhost/index.html";
}

std::string main_init_script(std::string_view start_address, std::string_view boot_lang) {
  std::string script = "window.__QZ_PANEL_URL=" + quote_script_text(start_address) + ";\n";
  script += "window.__QZ_BOOT_LANG=" + quote_script_text(boot_lang) + ";\n";
  script += desktop_bridge_script();
  return script;
}

// Judged by the parsed URL, so a scheme typed in capitals or leading white space still
// opens the panel.
std::string main_window_address(std::string_view window_address) {
  auto parsed = url::parse(window_address);
  return parsed ? parsed->href() : kLocalPage;
}

support::Status<> setup_shell(const shell::ShellApp& app, std::string title,
                              const std::string& start_address) {
  shell::manage(app, UpdateSlot{});

  std::string window_address = start_shared_signin(start_address).value_or(start_address);

  shell::WindowBuilder main;
  main.label = "main";
  main.url = main_window_address(window_address);
  main.title = std::move(title);
  main.inner_size = shell::LogicalSize{1280, 800};
  main.min_inner_size = shell::LogicalSize{480, 360};
  main.maximized = true;
  main.visible = true;
  main.init_script = main_init_script(start_address, boot_language());
  auto window = shell::build_window(app, std::move(main));
  if (!window) return support::fail(window.error());

  // Both run at once on the main thread, before the first page script; a loop that is
  // gone already has nothing left to configure.
  (void)shell::with_web_view(*window, [](WebKitWebView* view) { enable_media_capture(view); });
  (void)shell::with_web_view(*window,
                             [host = permission_host_of(start_address)](WebKitWebView* view) {
                               install_permission_policy(view, host);
                             });
  if (shared_signin_enabled()) watch_signouts(*window, start_address);
  return support::ok_status();
}
