// The floor the benchmarks divide by: WebKitGTK used directly, with no framework. Same
// environment defaults and window size as the application; one script-message handler
// with reply that echoes its argument, so a page can time the bare round trip.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

gboolean echo_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                      WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void quit_on_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-floor URL\n");
    return 2;
  }
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  gtk_init(&argc, &argv);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::floor",
                   G_CALLBACK(echo_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor",
                                                                         nullptr);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(quit_on_destroy), nullptr);
  gtk_widget_show_all(window);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return 0;
}
