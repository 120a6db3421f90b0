// The `webview` plugin: the web views (one per window, bearing its label), their place and
// size inside the window, and the inspector toggle.
#include "framework/plugins/plugin.h"
#include "framework/plugins/window_plugin.h"
#include "framework/window.h"

namespace shell {
namespace {

bool handle_webview(CommandCall& call, std::string_view cmd) {
  const Responder& answer = call.responder;
  if (cmd == "get_all_webviews") {
    nlohmann::json list = nlohmann::json::array();
    for (const ShellWindow& window : all_windows(call.app)) {
      list.push_back({{"label", window.label}, {"windowLabel", window.label}});
    }
    answer.resolve(list);
    return true;
  }
  if (cmd != "webview_position" && cmd != "webview_size" && cmd != "internal_toggle_devtools") {
    return false;
  }
  auto record = plugin_windows::target_window(call);
  if (!record) return answer.reject(record.error()), true;
  WebKitWebView* view = (*record)->web_view;
  if (!view) return answer.reject("webview `" + (*record)->label + "` is closed"), true;
  GtkWidget* widget = GTK_WIDGET(view);
  const double scale = gtk_widget_get_scale_factor(widget);

  if (cmd == "webview_position") {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, GTK_WIDGET((*record)->gtk_window), 0, 0, &x, &y);
    answer.resolve(plugin_windows::position_json(x * scale, y * scale));
    return true;
  }
  if (cmd == "webview_size") {
    answer.resolve(plugin_windows::size_json(gtk_widget_get_allocated_width(widget) * scale,
                                             gtk_widget_get_allocated_height(widget) * scale));
    return true;
  }
  // The inspector opens only where the web view's developer extras are on; elsewhere the
  // toggle does nothing.
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (webkit_settings_get_enable_developer_extras(settings)) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (webkit_web_inspector_get_web_view(inspector)) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
  }
  answer.resolve(nullptr);
  return true;
}

}  // namespace

const BuiltinPlugin kWebviewPlugin{"webview", handle_webview};

}  // namespace shell
