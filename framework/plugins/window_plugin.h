// Helpers shared by the `window` and `webview` plugins: the target window and the JSON
// forms of positions, sizes and monitors, in physical pixels.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "framework/command.h"
#include "framework/internal.h"
#include "support/result.h"

namespace shell::plugin_windows {

// The window named by the optional "label" argument, else the calling one; an error when it
// is not open.
support::Result<std::shared_ptr<detail::WindowRecord>> target_window(const CommandCall& call);

nlohmann::json position_json(double x, double y);
nlohmann::json size_json(double width, double height);
// {name, position, size, workArea {position, size}, scaleFactor}.
nlohmann::json monitor_json(GdkMonitor* monitor);

}  // namespace shell::plugin_windows
