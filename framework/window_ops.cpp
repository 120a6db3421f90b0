// Window operations from any thread, carried out on the main thread.
#include <gtk/gtk.h>

#include <memory>
#include <tuple>

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell {
namespace {

using detail::WindowRecord;

support::Status<> closed(const ShellWindow& window) {
  return support::fail("window `" + window.label + "` is closed");
}

// At once on the main thread, posted from other threads; a window closed meanwhile is
// left alone.
support::Status<> on_main(const ShellWindow& window, std::function<void(WindowRecord&)> fn) {
  auto record = window.record;
  if (!record || !record->alive.load()) return closed(window);
  if (main_thread::is_main_thread()) {
    if (main_thread::loop_ended()) return support::fail(main_thread::kLoopGone);
    fn(*record);
    return support::ok_status();
  }
  return main_thread::post([record, fn = std::move(fn)] {
    if (record->alive.load()) fn(*record);
  });
}

// Always queued, so that requests made on the main thread run on the loop's next turn.
support::Status<> queued(const ShellWindow& window, std::function<void(WindowRecord&)> fn) {
  auto record = window.record;
  if (!record || !record->alive.load()) return closed(window);
  return main_thread::post([record, fn = std::move(fn)] {
    if (record->alive.load()) fn(*record);
  });
}

void center_now(WindowRecord& record) {
  GtkWindow* window = record.gtk_window;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  if (record.requested_size) {
    std::tie(width, height) = *record.requested_size;
    record.requested_size.reset();
  } else {
    gtk_window_get_size(window, &width, &height);
  }
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

void on_cleared(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<WindowRecord>> record(
      static_cast<std::shared_ptr<WindowRecord>*>(data));
  (void)webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result,
                                                 nullptr);
  WindowRecord& r = **record;
  if (--r.clears_running > 0) return;
  auto loads = std::move(r.loads_after_clear);
  r.loads_after_clear.clear();
  if (!r.alive.load()) return;
  for (const std::string& url : loads) webkit_web_view_load_uri(r.web_view, url.c_str());
}

}  // namespace

support::Status<> window_show(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { gtk_widget_show(GTK_WIDGET(r.gtk_window)); });
}

support::Status<> window_hide(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { gtk_widget_hide(GTK_WIDGET(r.gtk_window)); });
}

support::Status<> window_set_focus(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) {
    gtk_window_present_with_time(r.gtk_window, GDK_CURRENT_TIME);
    gtk_widget_grab_focus(GTK_WIDGET(r.web_view));
  });
}

support::Status<> window_close(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { gtk_window_close(r.gtk_window); });
}

support::Status<> window_maximize(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { gtk_window_maximize(r.gtk_window); });
}

support::Status<> window_unmaximize(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { gtk_window_unmaximize(r.gtk_window); });
}

support::Status<> window_set_fullscreen(const ShellWindow& window, bool fullscreen) {
  return on_main(window, [fullscreen](WindowRecord& r) {
    if (fullscreen) {
      gtk_window_fullscreen(r.gtk_window);
    } else {
      gtk_window_unfullscreen(r.gtk_window);
    }
  });
}

support::Status<> window_set_decorations(const ShellWindow& window, bool decorations) {
  return on_main(window, [decorations](WindowRecord& r) {
    gtk_window_set_decorated(r.gtk_window, decorations);
  });
}

support::Status<> window_set_size(const ShellWindow& window, LogicalSize size) {
  return on_main(window, [size](WindowRecord& r) {
    int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    gtk_window_set_default_size(r.gtk_window, width, height);
    gtk_window_resize(r.gtk_window, width, height);
    r.requested_size = std::make_pair(width, height);
  });
}

support::Status<> window_center(const ShellWindow& window) {
  return on_main(window, [](WindowRecord& r) { center_now(r); });
}

support::Status<> window_set_title(const ShellWindow& window, std::string title) {
  return on_main(window, [title = std::move(title)](WindowRecord& r) {
    gtk_window_set_title(r.gtk_window, title.c_str());
  });
}

support::Result<std::string> window_current_url(const ShellWindow& window) {
  auto record = window.record;
  if (!record || !record->alive.load()) return support::fail(closed(window).error());
  using Url = std::optional<std::string>;
  auto url = main_thread::call_for<Url>([record]() -> Url {
    if (!record->alive.load()) return std::nullopt;
    return record->committed_url.empty() ? record->builder_url : record->committed_url;
  });
  if (!url.ok()) return support::fail(url.error());
  if (!*url) return support::fail(closed(window).error());
  return std::move(**url);
}

support::Status<> window_load_url(const ShellWindow& window, std::string url) {
  return queued(window, [url = std::move(url)](WindowRecord& r) {
    if (r.clears_running > 0) {
      r.loads_after_clear.push_back(url);
    } else {
      webkit_web_view_load_uri(r.web_view, url.c_str());
    }
  });
}

support::Status<> window_clear_all_browsing_data(const ShellWindow& window) {
  auto record = window.record;
  return queued(window, [record](WindowRecord& r) {
    WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(r.web_view);
    ++r.clears_running;
    webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_cleared,
                                      new std::shared_ptr<WindowRecord>(record));
  });
}

support::Status<> with_web_view(const ShellWindow& window, std::function<void(WebKitWebView*)> fn) {
  return on_main(window, [fn = std::move(fn)](WindowRecord& r) { fn(r.web_view); });
}

support::Status<> with_gtk_window(const ShellWindow& window, std::function<void(GtkWindow*)> fn) {
  return on_main(window, [fn = std::move(fn)](WindowRecord& r) { fn(r.gtk_window); });
}

support::Status<> add_window_listener(const ShellWindow& window,
                                      std::function<void(const WindowEvent&)> listener) {
  return queued(window, [listener = std::move(listener)](WindowRecord& r) {
    r.listeners.push_back(listener);
  });
}

}  // namespace shell
