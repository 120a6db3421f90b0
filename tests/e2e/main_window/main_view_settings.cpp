// Runs the application's own setup hook inside the framework and reads the main web view's
// media settings back, then ends with status 0 when both are on. A test program: it starts
// no page of its own and never touches capture devices.
#include <webkit2/webkit2.h>

#include <cstdio>

#include "framework/app.h"
#include "framework/window.h"
#include "manifest/app_context.h"
#include "src/main/panel_address.h"
#include "src/main/router.h"
#include "src/main/setup_shell.h"

int main() {
  shell::AppBuilder builder;
  builder.invoke_handler = app_invoke_handler;
  builder.setup = [](const shell::ShellApp& app) -> support::Status<> {
    auto done = setup_shell(app, "Ambrel", builtin_panel_address());
    if (!done) return done;
    auto main = shell::get_window(app, "main");
    if (!main) return support::fail("no window labelled main");
    bool webrtc = false, media_stream = false;
    (void)shell::with_web_view(*main, [&](WebKitWebView* view) {
      WebKitSettings* settings = webkit_web_view_get_settings(view);
      webrtc = webkit_settings_get_enable_webrtc(settings);
      media_stream = webkit_settings_get_enable_media_stream(settings);
    });
    std::printf("webrtc %d media-stream %d\n", webrtc, media_stream);
    (void)shell::request_exit(app, webrtc && media_stream ? 0 : 1);
    return support::ok_status();
  };
  auto app = shell::build_app(std::move(builder), generate_app_context(embedded_page_assets()));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 2;
  }
  shell::run_app(*app);
}
