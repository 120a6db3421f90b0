// Events: in-process listeners on the emitting thread, pages on the main thread.
#include "framework/events.h"

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell {
namespace {

// Handlers are copied under the lock and run after it is released, so a handler may itself call
// listen or unlisten without deadlocking. The price is that a handler removed during an emit can
// still receive that event.
void call_native(detail::AppRecord& app, std::string_view event,
                 const nlohmann::ordered_json& ordered) {
  std::vector<std::function<void(const nlohmann::json&)>> handlers;
  {
    std::lock_guard<std::mutex> hold(app.listeners_lock);
    for (auto& [id, listener] : app.native_listeners) {
      if (listener.event == event) handlers.push_back(listener.handler);
    }
  }
  if (handlers.empty()) return;
  // Converted once for all handlers, and only if there are some. The plain JSON type sorts object
  // keys, so native handlers do not see the emitter's key order, while pages do.
  const nlohmann::json payload = ordered;
  for (auto& handler : handlers) handler(payload);
}

support::Status<> to_pages(const ShellApp& app, std::optional<std::string> target,
                           std::string event, nlohmann::ordered_json payload) {
  auto record = app.record;
  // The closure owns copies of everything it needs, since it may run after the emitting call has
  // returned.
  auto deliver = [record, target = std::move(target), event = std::move(event),
                  payload = std::move(payload)] {
    std::vector<std::shared_ptr<detail::WindowRecord>> windows;
    {
      std::lock_guard<std::mutex> hold(record->windows_lock);
      for (auto& [label, window] : record->windows) {
        if (!target || *target == label) windows.push_back(window);
      }
    }
    // Runs on a snapshot with the lock released; alive is tested just before each delivery because
    // a window may have closed since. A target that matches no label delivers nothing and is not
    // an error.
    for (auto& window : windows) {
      if (window->alive.load()) detail::deliver_to_page(*window, event, payload);
    }
  };
  // On the main thread delivery happens at once, so it is finished when this returns. From other
  // threads, success only means the work was queued.
  if (main_thread::is_main_thread()) {
    if (main_thread::loop_ended()) return support::fail(main_thread::kLoopGone);
    deliver();
    return support::ok_status();
  }
  return main_thread::post(std::move(deliver));
}

}  // namespace

namespace detail {

void deliver_to_page(WindowRecord& window, std::string_view event,
                     const nlohmann::ordered_json& payload) {
  // Pages without a registered listener for the event are skipped, which avoids running a script
  // in them.
  if (!window.web_view || window.page_listeners.count(std::string(event)) == 0) return;
  // Name and payload are inserted as JSON so that they form valid script literals. The && chain
  // makes the script do nothing where the page API is not present.
  std::string script =
      "window.__SHELL__&&window.__SHELL__.event&&window.__SHELL__.event._deliver(" +
      json_text(std::string(event)) + "," + ordered_json_text(payload) + ");";
  webkit_web_view_evaluate_javascript(window.web_view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace detail

support::Status<> emit(const ShellApp& app, std::string_view event,
                       const nlohmann::ordered_json& payload) {
  // Native handlers run even if page delivery failed; the returned status speaks for the pages
  // only.
  auto status = to_pages(app, std::nullopt, std::string(event), payload);
  call_native(*app.record, event, payload);
  return status;
}

support::Status<> emit_to(const ShellApp& app, std::string_view target, std::string_view event,
                          const nlohmann::ordered_json& payload) {
  auto status = to_pages(app, std::string(target), std::string(event), payload);
  // The target limits the pages only: native listeners hear the event whatever the target is, and
  // are not told which it was.
  call_native(*app.record, event, payload);
  return status;
}

ListenerId listen(const ShellApp& app, std::string event,
                  std::function<void(const nlohmann::json& payload)> handler) {
  std::lock_guard<std::mutex> hold(app.record->listeners_lock);
  // The id is taken under the same lock as the insertion, so concurrent callers cannot receive the
  // same one.
  ListenerId id = app.record->next_listener++;
  app.record->native_listeners.emplace(
      id, detail::NativeListener{std::move(event), std::move(handler)});
  return id;
}

void unlisten(const ShellApp& app, ListenerId id) {
  std::lock_guard<std::mutex> hold(app.record->listeners_lock);
  // An unknown or already removed id has no effect.
  app.record->native_listeners.erase(id);
}

}  // namespace shell
