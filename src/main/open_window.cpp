/*
 * Opens an extra window on a panel address, or brings forward the one that already has the
 * requested label. The arguments are read first, then the address is parsed and its host checked,
 * and only then are windows looked up or built. Every failing step answers the call and returns at
 * once. The new window gets its own init script, which sets the panel address before the bridge
 * script runs.
 */
#include "build_settings.h"
#include "framework/window.h"
#include "page-scripts/bridge_script.h"
#include "src/main/commands.h"
#include "src/main/own_page.h"
#include "src/main/panel_address.h"
#include "src/main/script_text.h"
#include "src/main/window_rules.h"
#include "support/url/url.h"

namespace {

// Extra windows always get the built-in address, never a command-line start address, and
// no boot language.
std::string extra_window_init_script() {
  // The address is quoted as a script literal so that no character in it can end the string early.
  std::string script = "window.__QZ_PANEL_URL=";
  script += quote_script_text(builtin_panel_address());
  script += ";\n";
  script += desktop_bridge_script();
  return script;
}

}  // namespace

void zelto_open_window(shell::CommandCall call) {
  const shell::ShellApp& app = call.app;
  auto address = take(call, shell::arg_required_text(call, "url"));
  if (!address) return;
  // Two levels of optional: an empty outer value means the call is already answered, while an
  // empty inner one means the page gave no width.
  auto width = take(call, shell::arg_optional_f64(call, "width"));
  if (!width) return;
  auto height = take(call, shell::arg_optional_f64(call, "height"));
  if (!height) return;
  auto label_arg = take(call, shell::arg_optional_text(call, "label"));
  if (!label_arg) return;
  auto title = take(call, shell::arg_optional_text(call, "title"));
  if (!title) return;

  const auto panel = url::parse(builtin_panel_address());
  if (!panel) {
    call.responder.reject("zelto_open_window: no panel address");
    return;
  }
  const auto target = url::parse(*address);
  if (!target) {
    call.responder.reject("zelto_open_window: bad address");
    return;
  }
  if (!is_https_on_panel_host(*target)) {
    call.responder.reject("zelto_open_window: foreign host refused");
    return;
  }

  // The label decides identity. When a window with it exists, the address, size and title of this
  // call are ignored.
  const std::string label = extra_window_label(*label_arg);
  if (auto open = shell::get_window(app, label)) {
    (void)shell::window_show(*open);
    (void)shell::window_set_focus(*open);
    call.responder.resolve(nullptr);
    return;
  }

  const WindowSize size = hold_size(kExtraWindowSize, *width, *height);
  shell::WindowBuilder builder;
  builder.label = label;
  // The parser's own spelling of the checked address is loaded, not the page's text.
  builder.url = target->href();
  builder.title = title->value_or(settings::kPlatformNameFa);
  builder.inner_size = shell::LogicalSize{size.width, size.height};
  builder.focused = true;
  builder.init_script = extra_window_init_script();
  auto built = shell::build_window(app, std::move(builder));
  // A failed build is reported to the page, but a failed focus afterwards is ignored because the
  // window is already open.
  if (!built) {
    call.responder.reject(built.error());
    return;
  }
  (void)shell::window_set_focus(*built);
  call.responder.resolve(nullptr);
}
