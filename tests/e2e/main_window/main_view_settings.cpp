// Runs the application's own setup hook inside the framework and reads the main web view's
// media settings and permission handler back, then ends with status 0 when they are as
// expected. A test program: it starts no page of its own and never touches capture devices.
//
// With the argument "taken" a window labelled main exists before the hook runs, so the hook
// cannot build its own: it must fail with the framework's error and leave that view alone.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/app.h"
#include "framework/window.h"
#include "manifest/app_context.h"
#include "src/main/panel_address.h"
#include "src/main/router.h"
#include "src/main/setup_shell.h"

namespace {

struct ViewState {
  bool webrtc = false;
  bool media_stream = false;
  bool permission_handler = false;
};

ViewState read_view(const shell::ShellWindow& window) {
  ViewState state;
  (void)shell::with_web_view(window, [&](WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    state.webrtc = webkit_settings_get_enable_webrtc(settings);
    state.media_stream = webkit_settings_get_enable_media_stream(settings);
    const guint signal = g_signal_lookup("permission-request", WEBKIT_TYPE_WEB_VIEW);
    state.permission_handler = g_signal_has_handler_pending(view, signal, 0, TRUE);
  });
  return state;
}

void print(const char* what, const ViewState& s) {
  std::printf("%s: webrtc %d media-stream %d permission handler %d\n", what, s.webrtc,
              s.media_stream, s.permission_handler);
}

// The hook builds main and configures its view.
support::Status<> check_built(const shell::ShellApp& app) {
  auto done = setup_shell(app, "Ambrel", builtin_panel_address());
  if (!done) return done;
  auto main = shell::get_window(app, "main");
  if (!main) return support::fail("no window labelled main");
  const ViewState after = read_view(*main);
  print("main", after);
  const bool ok = after.webrtc && after.media_stream && after.permission_handler;
  (void)shell::request_exit(app, ok ? 0 : 1);
  return support::ok_status();
}

// The hook cannot build main: its error comes back and nothing is applied to any view.
support::Status<> check_taken(const shell::ShellApp& app) {
  shell::WindowBuilder first;
  first.label = "main";
  first.url = "about:blank";
  auto taken = shell::build_window(app, std::move(first));
  if (!taken) return support::fail(taken.error());
  const ViewState before = read_view(*taken);
  auto done = setup_shell(app, "Ambrel", builtin_panel_address());
  const ViewState after = read_view(*taken);
  print("before", before);
  print("after", after);
  const std::string error = done ? std::string("(none)") : done.error();
  std::printf("setup error: %s\n", error.c_str());
  const bool ok = !done && error == "a window with the label `main` already exists" &&
                  after.webrtc == before.webrtc && after.media_stream == before.media_stream &&
                  !after.permission_handler && shell::all_windows(app).size() == 1;
  (void)shell::request_exit(app, ok ? 0 : 1);
  return support::ok_status();
}

}  // namespace

int main(int argc, char** argv) {
  const bool taken = argc > 1 && std::strcmp(argv[1], "taken") == 0;
  shell::AppBuilder builder;
  builder.invoke_handler = app_invoke_handler;
  builder.setup = taken ? check_taken : check_built;
  auto app = shell::build_app(std::move(builder), generate_app_context(embedded_page_assets()));
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 2;
  }
  shell::run_app(*app);
}
