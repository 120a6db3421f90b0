// The `window` plugin: what a page may ask about a window, answered from the GTK window on
// the main thread, and the one action, toggling maximise.
#include "framework/plugins/window_plugin.h"

#include <algorithm>

#include "framework/plugins/plugin.h"
#include "framework/window.h"

namespace shell {
namespace plugin_windows {

support::Result<std::shared_ptr<detail::WindowRecord>> target_window(const CommandCall& call) {
  auto label = arg_optional_text(call, "label");
  if (!label) return support::fail(label.error());
  std::shared_ptr<detail::WindowRecord> record = call.window.record;
  if (*label) {
    auto found = get_window(call.app, **label);
    record = found ? found->record : nullptr;
  }
  if (!record || !record->alive || !record->gtk_window) {
    return support::fail("window `" + (*label ? **label : call.window.label) + "` is closed");
  }
  return record;
}

nlohmann::json position_json(double x, double y) {
  return {{"x", x}, {"y", y}};
}

nlohmann::json size_json(double width, double height) {
  return {{"width", width}, {"height", height}};
}

nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area, work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return {
      {"name", model ? nlohmann::json(model) : nlohmann::json(nullptr)},
      {"position", position_json(area.x * scale, area.y * scale)},
      {"size", size_json(area.width * scale, area.height * scale)},
      {"workArea",
       {{"position", position_json(work.x * scale, work.y * scale)},
        {"size", size_json(work.width * scale, work.height * scale)}}},
      {"scaleFactor", scale},
  };
}

}  // namespace plugin_windows

namespace {

using plugin_windows::position_json;
using plugin_windows::size_json;

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle frame{0, 0, 0, 0};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(gdk, &frame);
  }
  return frame;
}

bool prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
               nullptr);
  bool named_dark = theme && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark || named_dark;
}

nlohmann::json all_monitors(GdkDisplay* display) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    list.push_back(plugin_windows::monitor_json(gdk_display_get_monitor(display, i)));
  }
  return list;
}

// The monitor whose area holds the physical point, or null.
support::Result<nlohmann::json> monitor_at(const CommandCall& call, GdkDisplay* display) {
  auto x = arg_optional_f64(call, "x");
  if (!x) return support::fail(x.error());
  auto y = arg_optional_f64(call, "y");
  if (!y) return support::fail(y.error());
  for (const char* key : {"x", "y"}) {
    if (!(key[0] == 'x' ? *x : *y)) {
      return support::fail(missing_key_text(call, key));
    }
  }
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const double scale = gdk_monitor_get_scale_factor(monitor);
    const double lx = **x / scale, ly = **y / scale;
    if (lx >= area.x && lx < area.x + area.width && ly >= area.y && ly < area.y + area.height) {
      return plugin_windows::monitor_json(monitor);
    }
  }
  return nlohmann::json(nullptr);
}

// The answer of one getter, or none when CMD is not one.
std::optional<support::Result<nlohmann::json>> getter(const CommandCall& call, std::string_view cmd,
                                                      GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  const double scale = gtk_widget_get_scale_factor(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  using J = nlohmann::json;
  if (cmd == "scale_factor") return J(scale);
  if (cmd == "inner_position") {
    int x = 0, y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_get_origin(gdk, &x, &y);
    return position_json(x * scale, y * scale);
  }
  if (cmd == "outer_position") {
    GdkRectangle frame = frame_of(window);
    return position_json(frame.x * scale, frame.y * scale);
  }
  if (cmd == "inner_size") {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return size_json(width * scale, height * scale);
  }
  if (cmd == "outer_size") {
    GdkRectangle frame = frame_of(window);
    return size_json(frame.width * scale, frame.height * scale);
  }
  if (cmd == "is_fullscreen") return J(has_state(window, GDK_WINDOW_STATE_FULLSCREEN));
  if (cmd == "is_minimized") return J(has_state(window, GDK_WINDOW_STATE_ICONIFIED));
  if (cmd == "is_maximized") return J(gtk_window_is_maximized(window) != FALSE);
  if (cmd == "is_focused") return J(gtk_window_is_active(window) != FALSE);
  if (cmd == "is_decorated") return J(gtk_window_get_decorated(window) != FALSE);
  // GTK knows no separate maximise switch: a window that can be resized can be maximised.
  if (cmd == "is_resizable" || cmd == "is_maximizable") {
    return J(gtk_window_get_resizable(window) != FALSE);
  }
  if (cmd == "is_minimizable") return J(true);
  if (cmd == "is_closable") return J(gtk_window_get_deletable(window) != FALSE);
  if (cmd == "is_visible") return J(gtk_widget_get_visible(widget) != FALSE);
  if (cmd == "is_enabled") return J(gtk_widget_get_sensitive(widget) != FALSE);
  if (cmd == "is_always_on_top") return J(has_state(window, GDK_WINDOW_STATE_ABOVE));
  if (cmd == "title") {
    const char* title = gtk_window_get_title(window);
    return J(title ? title : "");
  }
  if (cmd == "current_monitor") {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    return plugin_windows::monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk)
                                            : nullptr);
  }
  if (cmd == "primary_monitor") {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (!primary && gdk_display_get_n_monitors(display) > 0) {
      primary = gdk_display_get_monitor(display, 0);  // X servers need not name one
    }
    return plugin_windows::monitor_json(primary);
  }
  if (cmd == "available_monitors") return all_monitors(display);
  if (cmd == "monitor_from_point") return monitor_at(call, display);
  if (cmd == "cursor_position") {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    return position_json(x * scale, y * scale);
  }
  if (cmd == "theme") return J(prefers_dark() ? "dark" : "light");
  // Names of other systems' window objects; a desktop window has neither.
  if (cmd == "activity_name" || cmd == "scene_identifier") return J(nullptr);
  return std::nullopt;
}

bool handle_window(CommandCall& call, std::string_view cmd) {
  const Responder& answer = call.responder;
  if (cmd == "get_all_windows") {
    nlohmann::json labels = nlohmann::json::array();
    for (const ShellWindow& window : all_windows(call.app)) labels.push_back(window.label);
    answer.resolve(labels);
    return true;
  }
  static constexpr std::string_view kCommands[] = {"scale_factor",
                                                   "inner_position",
                                                   "outer_position",
                                                   "inner_size",
                                                   "outer_size",
                                                   "is_fullscreen",
                                                   "is_minimized",
                                                   "is_maximized",
                                                   "is_focused",
                                                   "is_decorated",
                                                   "is_resizable",
                                                   "is_maximizable",
                                                   "is_minimizable",
                                                   "is_closable",
                                                   "is_visible",
                                                   "is_enabled",
                                                   "title",
                                                   "current_monitor",
                                                   "primary_monitor",
                                                   "monitor_from_point",
                                                   "available_monitors",
                                                   "cursor_position",
                                                   "theme",
                                                   "is_always_on_top",
                                                   "activity_name",
                                                   "scene_identifier",
                                                   "internal_toggle_maximize"};
  if (std::find(std::begin(kCommands), std::end(kCommands), cmd) == std::end(kCommands)) {
    return false;
  }
  auto record = plugin_windows::target_window(call);
  if (!record) return answer.reject(record.error()), true;
  GtkWindow* window = (*record)->gtk_window;
  if (cmd == "internal_toggle_maximize") {
    if (gtk_window_get_resizable(window)) {
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
    }
    answer.resolve(nullptr);
    return true;
  }
  auto value = getter(call, cmd, window);
  if (!value->ok()) return answer.reject(value->error()), true;
  answer.resolve(std::move(*value).value());
  return true;
}

}  // namespace

const BuiltinPlugin kWindowPlugin{"window", handle_window};

}  // namespace shell
