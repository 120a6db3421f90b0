/*
 * Lists the commands of the framework's built-in plugins, split into those in a plugin's default
 * set and the rest. stock_manifest makes allow and deny permissions for both groups but puts only
 * the first group into the default set. Since the capability refers to "core:default", the first
 * group is what pages are granted: 92 commands over nine plugins. The array sizes are written out
 * by hand, and a size larger than its list would compile and leave empty names at the end.
 */
#include <array>

#include "manifest/manifest.h"

namespace manifest {
namespace {

// Per plugin: the commands of its default set, in that set's order, then the rest of its
// catalogue (setters and actions that no capability of ours grants).
constexpr std::array<std::string_view, 8> kAppDefault = {
    "version",           "name",
    "framework_version", "identifier",
    "bundle_type",       "register_listener",
    "remove_listener",   "supports_multiple_windows",
};
// These get permissions too, but stay out of the app plugin's default set; moving a name up to the
// default list grants it to the capability's windows and origins.
constexpr std::array<std::string_view, 7> kAppOther = {
    "app_show",
    "app_hide",
    "set_app_theme",
    "set_dock_visibility",
    "default_window_icon",
    "fetch_data_store_identifiers",
    "remove_data_store",
};

// The order here shapes the default set's list only, because resolved keys are sorted later.
constexpr std::array<std::string_view, 4> kEventDefault = {
    "listen",
    "unlisten",
    "emit",
    "emit_to",
};

// The command new also appears under menu and tray. The keys stay distinct, as in
// "plugin:image|new" and "plugin:menu|new".
constexpr std::array<std::string_view, 5> kImageDefault = {
    "new", "from_bytes", "from_path", "rgba", "size",
};

// The whole catalogue is in the default set, setters included, so set_enabled is granted for menus
// although the window plugin keeps its own set_enabled out.
constexpr std::array<std::string_view, 22> kMenuDefault = {
    "new",
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "items",
    "get",
    "popup",
    "create_default",
    "set_as_app_menu",
    "set_as_window_menu",
    "text",
    "set_text",
    "is_enabled",
    "set_enabled",
    "set_accelerator",
    "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp",
    "is_checked",
    "set_checked",
    "set_icon",
};

constexpr std::array<std::string_view, 8> kPathDefault = {
    "resolve_directory", "resolve", "normalize", "join",
    "dirname",           "extname", "basename",  "is_absolute",
};

// Grants "plugin:resources|close" only; the window command close is a separate key and is not in a
// default set.
constexpr std::array<std::string_view, 1> kResourcesDefault = {
    "close",
};

// Here set_icon is granted, as it is for menus, but not for windows, where it sits in the second
// list.
constexpr std::array<std::string_view, 12> kTrayDefault = {
    "new",
    "get_by_id",
    "remove_by_id",
    "set_icon",
    "set_menu",
    "set_tooltip",
    "set_title",
    "set_visible",
    "set_temp_dir_path",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_show_menu_on_left_click",
};

constexpr std::array<std::string_view, 4> kWebviewDefault = {
    "get_all_webviews",
    "webview_position",
    "webview_size",
    "internal_toggle_devtools",
};
// Creating, closing and moving webviews is named here, so a page cannot reach these commands
// through the default set.
constexpr std::array<std::string_view, 14> kWebviewOther = {
    "create_webview",
    "create_webview_window",
    "set_webview_size",
    "set_webview_position",
    "set_webview_focus",
    "set_webview_zoom",
    "set_webview_background_color",
    "webview_hide",
    "webview_show",
    "webview_close",
    "reparent",
    "clear_all_browsing_data",
    "set_webview_auto_resize",
    "print",
};

// The entry internal_toggle_maximize is granted here, whereas toggle_maximize is a command of its
// own in the list below.
constexpr std::array<std::string_view, 28> kWindowDefault = {
    "get_all_windows",    "scale_factor",
    "inner_position",     "outer_position",
    "inner_size",         "outer_size",
    "is_fullscreen",      "is_minimized",
    "is_maximized",       "is_focused",
    "is_decorated",       "is_resizable",
    "is_maximizable",     "is_minimizable",
    "is_closable",        "is_visible",
    "is_enabled",         "title",
    "current_monitor",    "primary_monitor",
    "monitor_from_point", "available_monitors",
    "cursor_position",    "theme",
    "is_always_on_top",   "activity_name",
    "scene_identifier",   "internal_toggle_maximize",
};
// None of these 50 commands gets a key from "core:default". Granting one takes an explicit
// reference such as "core:window:allow-set-title" in the capability.
constexpr std::array<std::string_view, 50> kWindowOther = {
    "create",
    "center",
    "request_user_attention",
    "set_resizable",
    "set_maximizable",
    "set_minimizable",
    "set_closable",
    "set_title",
    "maximize",
    "unmaximize",
    "minimize",
    "unminimize",
    "show",
    "hide",
    "close",
    "destroy",
    "set_decorations",
    "set_shadow",
    "set_effects",
    "set_always_on_top",
    "set_always_on_bottom",
    "set_content_protected",
    "set_size",
    "set_min_size",
    "set_max_size",
    "set_size_constraints",
    "set_position",
    "set_fullscreen",
    "set_simple_fullscreen",
    "set_focus",
    "set_focusable",
    "set_icon",
    "set_skip_taskbar",
    "set_cursor_grab",
    "set_cursor_visible",
    "set_cursor_icon",
    "set_cursor_position",
    "set_ignore_cursor_events",
    "start_dragging",
    "start_resize_dragging",
    "set_progress_bar",
    "set_badge_count",
    "set_overlay_icon",
    "set_title_bar_style",
    "set_theme",
    "set_background_color",
    "set_visible_on_all_workspaces",
    "set_enabled",
    "toggle_maximize",
    "set_size_increments",
};

// The names become manifest keys with "core:" in front and must match those the combined default
// set lists. An empty second span means the default set covers the plugin's entire list. The order
// of rows has no effect, as the manifests end up in a sorted map.
const std::array<StockPlugin, 9> kStockPlugins = {{
    {"app", kAppDefault, kAppOther},
    {"event", kEventDefault, {}},
    {"image", kImageDefault, {}},
    {"menu", kMenuDefault, {}},
    {"path", kPathDefault, {}},
    {"resources", kResourcesDefault, {}},
    {"tray", kTrayDefault, {}},
    {"webview", kWebviewDefault, kWebviewOther},
    {"window", kWindowDefault, kWindowOther},
}};

}  // namespace

std::span<const StockPlugin> stock_plugins() {
  return kStockPlugins;
}

}  // namespace manifest
