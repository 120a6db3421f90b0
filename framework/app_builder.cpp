// Building the application: the GTK application without an id, schemes, the main thread.
#include <gtk/gtk.h>

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell {
namespace detail {

ShellApp app_handle(const std::shared_ptr<AppRecord>& record) {
  return ShellApp{record};
}

}  // namespace detail

// The reference points into the shared record, so it is valid only while some copy of the handle
// keeps that record alive.
StateRegistry& app_state(const ShellApp& app) {
  return app.record->state;
}

const AppContext& app_context(const ShellApp& app) {
  return app.record->context;
}

// Must be called on the thread that will run the main loop, since that thread is bound as the main
// one here. The builder's callbacks are only stored, not run.
support::Result<ShellApp> build_app(AppBuilder builder, AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return support::fail("cannot open the display: GTK could not be initialised");
  }
  auto record = std::make_shared<detail::AppRecord>();
  record->self = record;
  record->context = std::move(context);
  record->invoke_handler = std::move(builder.invoke_handler);
  record->setup = std::move(builder.setup);
  record->key_script = detail::invoke_key_script();

  // No application id: every process is an instance of its own.
  const char* id = nullptr;
  // Reads the record's copy because the context parameter has been moved from. An empty or invalid
  // identifier leaves the id null instead of failing.
  if (record->context.config.app_id_from_identifier && !record->context.config.identifier.empty() &&
      g_application_id_is_valid(record->context.config.identifier.c_str())) {
    id = record->context.config.identifier.c_str();
  }
  record->gtk_app = gtk_application_new(id, G_APPLICATION_NON_UNIQUE);
  if (!record->gtk_app) return support::fail("the GTK application could not be created");

  main_thread::bind_current_thread();
  detail::register_schemes(record);
  // The start hook is optional, and runs only after the page schemes are registered.
  if (record->context.assets.start) record->context.assets.start();
  return detail::app_handle(record);
}

}  // namespace shell
