// Webview windows: the builder, look-up by label, and operations callable from any thread.
// Every window holds exactly one web view bearing the window's label.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.h"
#include "support/result.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

namespace shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// Settings of a new window; what is left out takes the framework's default.
struct WindowBuilder {
  std::string label;
  std::string url;  // an external address, loaded as given
  std::string title;
  std::optional<LogicalSize> inner_size;      // default 800 x 600
  std::optional<LogicalSize> min_inner_size;  // default: none
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool resizable = true;
  std::optional<std::string> init_script;  // top frame only, after the framework's scripts
};

// Builds the window and its web view. On the main thread it runs at once; from another
// thread it is posted and waited for. Fails when a window with the label exists
// ("a window with the label `X` already exists"), the label is empty, or the loop is gone.
support::Result<ShellWindow> build_window(const ShellApp& app, WindowBuilder builder);

// The open window labelled LABEL.
std::optional<ShellWindow> get_window(const ShellApp& app, std::string_view label);
std::vector<ShellWindow> all_windows(const ShellApp& app);

// Operations from any thread: on the main thread they run at once, from other threads they
// are posted and the call returns once posted. The error is main_thread::kLoopGone (the
// loop has ended) or "window `X` is closed".
support::Status<> window_show(const ShellWindow& window);
support::Status<> window_hide(const ShellWindow& window);
support::Status<> window_set_focus(const ShellWindow& window);
support::Status<> window_close(const ShellWindow& window);
support::Status<> window_maximize(const ShellWindow& window);
support::Status<> window_unmaximize(const ShellWindow& window);
support::Status<> window_set_fullscreen(const ShellWindow& window, bool fullscreen);
support::Status<> window_set_decorations(const ShellWindow& window, bool decorations);
support::Status<> window_set_size(const ShellWindow& window, LogicalSize size);
support::Status<> window_center(const ShellWindow& window);
support::Status<> window_set_title(const ShellWindow& window, std::string title);

// The address of the document actually loaded (recorded when its load was committed; the
// builder's address until then). Waits for the main loop when called from another thread.
support::Result<std::string> window_current_url(const ShellWindow& window);

// Always queued for the loop's next turn, also on the main thread; in call order.
support::Status<> window_load_url(const ShellWindow& window, std::string url);
support::Status<> window_clear_all_browsing_data(const ShellWindow& window);

// Runs FN with the window's WebKit web view on the main thread: at once when called there,
// posted otherwise.
support::Status<> with_web_view(const ShellWindow& window, std::function<void(WebKitWebView*)> fn);

// The same with the window's GtkWindow.
support::Status<> with_gtk_window(const ShellWindow& window, std::function<void(GtkWindow*)> fn);

// Events of one window, delivered on the main thread.
struct WindowEvent {
  enum class Kind { focus_changed, destroyed };
  Kind kind = Kind::focus_changed;
  bool focused = false;  // focus_changed: the new state
};

// Adds a listener for the window's events. The registration is posted: it takes effect when
// the loop next handles its queue, after the current dispatch (such as the setup hook).
support::Status<> add_window_listener(const ShellWindow& window,
                                      std::function<void(const WindowEvent&)> listener);

}  // namespace shell
