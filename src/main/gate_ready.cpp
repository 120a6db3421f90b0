/*
 * Answers two commands only when the calling window shows the application's own panel page. Both
 * check the window before anything else, so another page gets a rejection and changes nothing. The
 * gate then shows the window, while the ready command only acknowledges.
 */
#include "framework/window.h"
#include "src/main/commands.h"
#include "src/main/own_page.h"

void zelto_gate_open(shell::CommandCall call) {
  auto window = take(call, shell::arg_window(call));
  if (!window) return;
  if (!is_own_panel_page(*window)) {
    call.responder.reject("gate: not the application's own page");
    return;
  }
  if (auto shown = shell::window_show(*window); !shown) {
    call.responder.reject(shown.error());
    return;
  }
  call.responder.resolve(nullptr);
}

void zelto_app_ready(shell::CommandCall call) {
  auto window = take(call, shell::arg_window(call));
  if (!window) return;
  if (!is_own_panel_page(*window)) {
    call.responder.reject("ready: not the application's own page");
    return;
  }
  call.responder.resolve(nullptr);
}
