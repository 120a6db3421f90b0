// Windows by label, and the link from a WebKit web view back to its record.
#include "framework/internal.h"

namespace shell {
namespace detail {
namespace {
constexpr const char* kRecordKey = "shell-window-record";
}

ShellWindow handle_of(const std::shared_ptr<WindowRecord>& record) {
  return ShellWindow{record->label, record};
}

std::shared_ptr<WindowRecord> window_of(WebKitWebView* web_view) {
  if (!web_view) return nullptr;
  auto* weak =
      static_cast<std::weak_ptr<WindowRecord>*>(g_object_get_data(G_OBJECT(web_view), kRecordKey));
  return weak ? weak->lock() : nullptr;
}

void link_web_view(WebKitWebView* web_view, const std::shared_ptr<WindowRecord>& record) {
  g_object_set_data_full(G_OBJECT(web_view), kRecordKey, new std::weak_ptr<WindowRecord>(record),
                         [](gpointer p) { delete static_cast<std::weak_ptr<WindowRecord>*>(p); });
}

void forget_window(const std::shared_ptr<AppRecord>& app, const std::string& label) {
  std::lock_guard<std::mutex> hold(app->windows_lock);
  app->windows.erase(label);
}

}  // namespace detail

std::optional<ShellWindow> get_window(const ShellApp& app, std::string_view label) {
  std::lock_guard<std::mutex> hold(app.record->windows_lock);
  auto it = app.record->windows.find(label);
  if (it == app.record->windows.end() || !it->second->alive.load()) return std::nullopt;
  return detail::handle_of(it->second);
}

std::vector<ShellWindow> all_windows(const ShellApp& app) {
  std::vector<ShellWindow> out;
  std::lock_guard<std::mutex> hold(app.record->windows_lock);
  for (auto& [label, record] : app.record->windows) {
    if (record->alive.load()) out.push_back(detail::handle_of(record));
  }
  return out;
}

}  // namespace shell
