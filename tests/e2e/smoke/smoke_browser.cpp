// A bare WebKitGTK window per address given, for the sandbox smoke test: it reports on
// stdout, one line each, "finished URI title=TITLE", "tls-error URI flags=N" or
// "failed URI MESSAGE", and ends when its windows are closed or on SIGTERM.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

// Opens one window with a web view per address, then waits in the GTK main loop while signal
// handlers print what happened. This count links the handlers to the loop: main raises it for each
// window, on_destroy lowers it, and reaching zero ends the program. Handlers and main run on one
// thread, so it needs no lock.
int open_windows = 0;

void report(const char* format, const char* uri, const char* detail) {
  std::printf(format, uri, detail);
  // Stdout is block-buffered on a pipe, so a waiting parent would not see the line without this.
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // WebKit also sends FINISHED after a failed load, so a "finished" line alone does not prove
  // success.
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* title = webkit_web_view_get_title(view);
  report("finished %s title=%s\n", webkit_web_view_get_uri(view), title ? title : "");
}

gboolean on_tls_error(WebKitWebView*, char* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                      gpointer) {
  std::printf("tls-error %s flags=%d\n", uri, static_cast<int>(flags));
  std::fflush(stdout);
  return FALSE;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
  report("failed %s %s\n", uri, error ? error->message : "");
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer) {
  if (--open_windows == 0) gtk_main_quit();
}

gboolean on_term(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  // Removes GTK's own options from argv, so addresses are counted afterwards.
  gtk_init(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: smoke-browser URL...\n");
    return 2;
  }
  // Runs on_term from the main loop, not in signal context, where gtk_main_quit could not be
  // called.
  g_unix_signal_add(SIGTERM, on_term, nullptr);
  for (int i = 1; i < argc; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
    ++open_windows;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[i]);
    gtk_widget_show_all(window);
  }
  gtk_main();
  return 0;
}
