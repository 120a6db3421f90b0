// Building a window and its one web view, on the main thread.
#include <gtk/gtk.h>

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell {
namespace {

using detail::AppRecord;
using detail::WindowRecord;

// Signal data: a weak handle freed with the connection.
gpointer weak_data(const std::shared_ptr<WindowRecord>& record) {
  return new std::weak_ptr<WindowRecord>(record);
}
void free_weak_data(gpointer data, GClosure*) {
  delete static_cast<std::weak_ptr<WindowRecord>*>(data);
}
std::shared_ptr<WindowRecord> from_data(gpointer data) {
  return static_cast<std::weak_ptr<WindowRecord>*>(data)->lock();
}

void notify(WindowRecord& record, const WindowEvent& event) {
  // A listener may add listeners: iterate over a copy.
  auto listeners = record.listeners;
  for (auto& listener : listeners) listener(event);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto record = from_data(data);
  if (!record || !record->alive.exchange(false)) return;
  WindowEvent event;
  event.kind = WindowEvent::Kind::destroyed;
  notify(*record, event);
  record->listeners.clear();
  record->page_listeners.clear();
  record->parked.clear();
  record->gtk_window = nullptr;
  record->web_view = nullptr;
  if (auto app = record->app.lock()) detail::forget_window(app, record->label);
}

void on_active_changed(GObject* window, GParamSpec*, gpointer data) {
  auto record = from_data(data);
  if (!record || !record->alive.load()) return;
  WindowEvent event;
  event.kind = WindowEvent::Kind::focus_changed;
  event.focused = gtk_window_is_active(GTK_WINDOW(window));
  notify(*record, event);
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent load_event, gpointer data) {
  if (load_event != WEBKIT_LOAD_COMMITTED) return;
  auto record = from_data(data);
  if (!record) return;
  const char* uri = webkit_web_view_get_uri(web_view);
  record->committed_url = uri ? uri : "";
  // The new document has none of the old one's event handlers.
  record->page_listeners.clear();
}

void add_top_frame_script(WebKitUserContentManager* manager, std::string_view source) {
  std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void set_icon(GtkWindow* window, const IconPixels& icon) {
  if (!icon.rgba || icon.width <= 0 || icon.height <= 0) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                               icon.height, icon.width * 4, nullptr, nullptr);
  if (!pixbuf) return;
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

support::Result<ShellWindow> build_on_main(const std::shared_ptr<AppRecord>& app,
                                           WindowBuilder builder) {
  if (builder.label.empty()) return support::fail("a window label must not be empty");
  auto record = std::make_shared<WindowRecord>();
  record->label = builder.label;
  record->app = app;
  record->builder_url = builder.url;
  {
    std::lock_guard<std::mutex> hold(app->windows_lock);
    if (app->windows.count(builder.label)) {
      return support::fail("a window with the label `" + builder.label + "` already exists");
    }
    app->windows.emplace(builder.label, record);
  }

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  record->gtk_window = window;
  gtk_window_set_title(window, builder.title.c_str());
  set_icon(window, app->context.default_window_icon);
  LogicalSize size = builder.inner_size.value_or(LogicalSize{800, 600});
  gtk_window_set_default_size(window, static_cast<int>(size.width), static_cast<int>(size.height));
  if (builder.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(builder.min_inner_size->width);
    geometry.min_height = static_cast<int>(builder.min_inner_size->height);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(window, builder.decorations);
  gtk_window_set_resizable(window, builder.resizable);
  gtk_window_set_focus_on_map(window, builder.focused);
  gtk_application_add_window(app->gtk_app, window);

  // Page scripts, in order: the key carrier, the global scripts, the window's own.
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  add_top_frame_script(manager, app->key_script);
  if (app->context.config.freeze_prototype) {
    add_top_frame_script(manager, "Object.freeze(Object.prototype);");
  }
  for (std::string_view script : app->context.global_page_scripts) {
    add_top_frame_script(manager, script);
  }
  if (builder.init_script) add_top_frame_script(manager, *builder.init_script);
  detail::connect_script_messages(manager, record);

  WebKitWebView* web_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
  g_object_unref(manager);
  record->web_view = web_view;
  detail::link_web_view(web_view, record);
  g_signal_connect_data(web_view, "load-changed", G_CALLBACK(on_load_changed), weak_data(record),
                        free_weak_data, GConnectFlags(0));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), weak_data(record),
                        free_weak_data, GConnectFlags(0));
  g_signal_connect_data(window, "notify::is-active", G_CALLBACK(on_active_changed),
                        weak_data(record), free_weak_data, GConnectFlags(0));

  if (builder.maximized) gtk_window_maximize(window);
  webkit_web_view_load_uri(web_view, builder.url.c_str());
  gtk_widget_show(GTK_WIDGET(web_view));
  if (builder.visible) {
    gtk_widget_show(GTK_WIDGET(window));
    if (builder.focused) {
      gtk_window_present(window);
      gtk_widget_grab_focus(GTK_WIDGET(web_view));
    }
  }
  return detail::handle_of(record);
}

}  // namespace

support::Result<ShellWindow> build_window(const ShellApp& app, WindowBuilder builder) {
  if (main_thread::is_main_thread()) {
    if (main_thread::loop_ended()) return support::fail(main_thread::kLoopGone);
    return build_on_main(app.record, std::move(builder));
  }
  using Built = support::Result<ShellWindow>;
  auto record = app.record;
  auto built = main_thread::call_for<Built>(
      [record, &builder]() -> Built { return build_on_main(record, std::move(builder)); });
  if (!built.ok()) return support::fail(built.error());
  return std::move(built).value();
}

}  // namespace shell
