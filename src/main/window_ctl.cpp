#include "framework/window.h"
#include "src/main/commands.h"
#include "src/main/window_rules.h"

namespace {

support::Status<> run_op(const shell::ShellWindow& window, const std::string& op,
                         std::optional<double> width, std::optional<double> height) {
  if (op == "size") {
    (void)shell::window_set_fullscreen(window, false);
    (void)shell::window_unmaximize(window);
    const WindowSize size = hold_size(kWindowCtlSize, width, height);
    auto set = shell::window_set_size(window, {size.width, size.height});
    if (!set) return set;
    (void)shell::window_center(window);
    return support::ok_status();
  }
  if (op == "close") return shell::window_close(window);
  if (op == "maximize") return shell::window_maximize(window);
  if (op == "fullscreen") return shell::window_set_fullscreen(window, true);
  if (op == "framed") return shell::window_set_decorations(window, true);
  if (op == "frameless") return shell::window_set_decorations(window, false);
  if (op == "front") {
    (void)shell::window_show(window);
    return shell::window_set_focus(window);
  }
  return support::fail("zelto_window_ctl: unknown op");
}

}  // namespace

void zelto_window_ctl(shell::CommandCall call) {
  auto window = take(call, shell::arg_window(call));
  if (!window) return;
  auto op = take(call, shell::arg_required_text(call, "op"));
  if (!op) return;
  auto width = take(call, shell::arg_optional_f64(call, "width"));
  if (!width) return;
  auto height = take(call, shell::arg_optional_f64(call, "height"));
  if (!height) return;
  auto done = run_op(*window, *op, *width, *height);
  if (!done) {
    call.responder.reject(done.error());
    return;
  }
  call.responder.resolve(nullptr);
}
