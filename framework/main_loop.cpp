// Running the main loop: the setup hook on the first activation, exit codes, clean-up.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell {
namespace {

void destroy_all_windows(detail::AppRecord& app) {
  std::vector<GtkWindow*> windows;
  {
    std::lock_guard<std::mutex> hold(app.windows_lock);
    for (auto& [label, window] : app.windows) {
      if (window->gtk_window) windows.push_back(window->gtk_window);
    }
  }
  for (GtkWindow* window : windows) gtk_widget_destroy(GTK_WIDGET(window));
}

[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  // Worker threads may still run: skip static destructors.
  _exit(code);
}

void on_activate(GApplication*, gpointer data) {
  auto* app = static_cast<detail::AppRecord*>(data);
  if (app->setup_done) return;
  app->setup_done = true;
  // Keep the loop alive through the hook even when it opens no window yet.
  g_application_hold(G_APPLICATION(app->gtk_app));
  if (app->setup) {
    auto status = app->setup(detail::app_handle(app->self.lock()));
    if (!status.ok()) {
      std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                   status.error().c_str());
      end_process(1);
    }
  }
  g_application_release(G_APPLICATION(app->gtk_app));
}

// The application whose loop runs, for the clean-up of exit_now.
std::weak_ptr<detail::AppRecord>& running_app() {
  static std::weak_ptr<detail::AppRecord> app;
  return app;
}

}  // namespace

void run_app(const ShellApp& handle) {
  auto app = handle.record;
  running_app() = app;
  g_signal_connect(app->gtk_app, "activate", G_CALLBACK(on_activate), app.get());
  g_application_run(G_APPLICATION(app->gtk_app), 0, nullptr);
  main_thread::end_loop();
  end_process(app->exit_code.load());
}

support::Status<> request_exit(const ShellApp& handle, int code) {
  auto app = handle.record;
  return main_thread::post([app, code] {
    app->exit_code.store(code);
    destroy_all_windows(*app);
    g_application_quit(G_APPLICATION(app->gtk_app));
  });
}

void exit_now(int code) {
  // Off the main thread, or once the loop has ended, there is no GTK call left to make.
  if (main_thread::is_main_thread() && !main_thread::loop_ended()) {
    if (auto app = running_app().lock()) destroy_all_windows(*app);
    main_thread::end_loop();
  }
  end_process(code);
}

}  // namespace shell
