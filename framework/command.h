// One page command as the framework hands it over: the call, its payload, the calling window,
// the application handle, the one-shot responder, and the argument decoders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/acl/authority.h"
#include "framework/state.h"
#include "support/result.h"

namespace shell {

namespace detail {
struct WindowRecord;  // the framework's own record of one window and its web view
struct AppRecord;     // the framework's own record of the running application
}  // namespace detail

// The answer to a call: a JSON value (resolves the page's promise) or an error value
// (rejects it; always a string in this system).
struct CommandReply {
  bool ok = true;
  nlohmann::json value;

  static CommandReply success(nlohmann::json value) { return {true, std::move(value)}; }
  static CommandReply error(std::string message) { return {false, std::move(message)}; }
};

// What the page sent: a JSON value (normally an object of named arguments) or raw bytes
// (the page invoked with a Uint8Array or ArrayBuffer).
struct CommandPayload {
  std::variant<nlohmann::json, std::vector<uint8_t>> data = nlohmann::json::object();

  bool is_bytes() const { return data.index() == 1; }
  const nlohmann::json* json() const { return std::get_if<0>(&data); }
  const std::vector<uint8_t>* bytes() const { return std::get_if<1>(&data); }
};

// One-shot, thread-safe answer path of a call. Copies share one state: only the first
// answer counts, later ones are ignored. When every copy is dropped unanswered, nothing is
// sent and the page's promise stays pending.
class Responder {
 public:
  using Sink = std::function<void(CommandReply)>;
  Responder() = default;
  explicit Responder(Sink sink);

  // Delivers the reply; true when this was the first answer.
  bool respond(CommandReply reply) const;
  bool resolve(nlohmann::json value) const {
    return respond(CommandReply::success(std::move(value)));
  }
  bool reject(std::string message) const {
    return respond(CommandReply::error(std::move(message)));
  }
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A window with its one web view; both bear `label`. Cheap to copy and usable from any
// thread: every operation on it (framework/window.h) is carried out on the main thread.
struct ShellWindow {
  std::string label;
  std::shared_ptr<detail::WindowRecord> record;
};

// The running application: window lookup, managed state, events, exit (framework/app.h,
// framework/window.h, framework/events.h). Cheap to copy, usable from any thread.
struct ShellApp {
  std::shared_ptr<detail::AppRecord> record;
};

// The application's table of managed state.
StateRegistry& app_state(const ShellApp& app);

// Registers a value as managed state keyed by its type; a type registered already keeps its
// first value (false then).
template <class T>
bool manage(const ShellApp& app, T value) {
  return app_state(app).manage<T>(std::move(value));
}

// The managed value of type T, or null when none is registered.
template <class T>
std::shared_ptr<T> managed(const ShellApp& app) {
  return app_state(app).get<T>();
}

// One invocation. The invoke handler owns it; a body answers through `responder` once.
struct CommandCall {
  std::string name;  // as the page sent it, e.g. "tts_speak" or "plugin:event|listen"
  CommandPayload payload;
  ShellWindow window;  // the calling web view and its window
  ShellApp app;
  Responder responder;
  std::vector<acl::CommandGrant> grants;  // the grants that admitted the call
};

// Argument decoders. Every failure is the full text to answer with:
// "invalid args `KEY` for command `NAME`: DETAIL", DETAIL being
// "command NAME missing required key KEY",
// "command NAME expected a value for key KEY but the IPC call used a bytes payload", or a
// type-mismatch description naming the kind found and the kind expected.
support::Result<std::string> arg_required_text(const CommandCall& call, std::string_view key);
// Missing key or null: none.
support::Result<std::optional<std::string>> arg_optional_text(const CommandCall& call,
                                                              std::string_view key);
// Any JSON number, rounded to the nearest float; beyond the float range: infinity.
support::Result<std::optional<float>> arg_optional_f32(const CommandCall& call,
                                                       std::string_view key);
support::Result<std::optional<double>> arg_optional_f64(const CommandCall& call,
                                                        std::string_view key);
// Only non-negative integers written without fraction or exponent (1.0 and 1e3 mismatch).
support::Result<std::optional<uint64_t>> arg_optional_u64(const CommandCall& call,
                                                          std::string_view key);
// The raw value under KEY, null when the key is missing; fails only on a bytes payload.
// For plugins' own kinds of argument, with the two texts below.
support::Result<const nlohmann::json*> arg_optional_value(const CommandCall& call,
                                                          std::string_view key);
std::string invalid_args_text(const CommandCall& call, std::string_view key,
                              std::string_view detail);
std::string missing_key_text(const CommandCall& call, std::string_view key);
// The calling window, taken from the call, not from the payload.
support::Result<ShellWindow> arg_window(const CommandCall& call);

// Text for a managed state of the field KEY that nobody registered.
std::string missing_state_text(std::string_view command, std::string_view key);

// The managed state of type T, read under the argument name KEY (e.g. "slot").
template <class T>
support::Result<std::shared_ptr<T>> arg_state(const CommandCall& call, std::string_view key) {
  if (auto value = managed<T>(call.app)) return value;
  return support::fail(missing_state_text(call.name, key));
}

}  // namespace shell
