// One module per built-in plugin: each command is a function of its named arguments.
(function () {
  "use strict";
  var api = window.__SHELL__;
  if (!api) return;
  var invoke = api.core.invoke;
  var plugins = {
    app: ["version", "name", "framework_version", "identifier", "bundle_type", "register_listener",
      "remove_listener", "supports_multiple_windows"],
    image: ["new", "from_bytes", "from_path", "rgba", "size"],
    menu: ["new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
      "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
      "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"],
    path: ["resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"],
    resources: ["close"],
    tray: ["new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"],
    webview: ["get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"],
    window: ["get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
      "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
      "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
      "title", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
      "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
      "internal_toggle_maximize"]
  };
  Object.keys(plugins).forEach(function (name) {
    var module = {};
    plugins[name].forEach(function (cmd) {
      module[cmd] = function (args) {
        return invoke("plugin:" + name + "|" + cmd, args === undefined ? {} : args);
      };
    });
    api[name] = module;
  });
})();
