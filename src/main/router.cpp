/*
 * Maps a command name to the function that carries it out and hands that function the whole call.
 * The table is the single list of accepted names and also says where each body runs. Inline bodies
 * finish before the handler returns; task bodies are spawned on the runtime, so for them true
 * means accepted, not answered.
 */
#include "src/main/router.h"

#include <string_view>

#include "framework/runtime.h"
#include "src/main/commands.h"
#include "src/signin/signin_commands.h"

namespace {

// An inline body holds up the thread that called the handler for as long as it runs.
enum class Runs { kInline, kTask };

struct Route {
  std::string_view name;
  Runs runs;
  void (*body)(shell::CommandCall);
};

// A command needs a row here to be reachable. The search takes the first match, so a repeated name
// would leave the later row unused.
constexpr Route kRoutes[] = {
    {"tts_available", Runs::kInline, tts_available},
    {"tts_speak", Runs::kInline, tts_speak},
    {"tts_stop", Runs::kInline, tts_stop},
    {"zelto_gate_open", Runs::kInline, zelto_gate_open},
    {"zelto_gate_show", Runs::kInline, zelto_gate_open},
    {"zelto_app_ready", Runs::kInline, zelto_app_ready},
    {"zelto_window_ctl", Runs::kTask, zelto_window_ctl},
    {"zelto_open_window", Runs::kTask, zelto_open_window},
    {"zelto_open_app_window", Runs::kInline, zelto_open_app_window},
    {"zelto_update_begin", Runs::kInline, zelto_update_begin},
    {"zelto_update_chunk", Runs::kInline, zelto_update_chunk},
    {"zelto_update_install", Runs::kInline, zelto_update_install},
    {"zelto_signin_state", Runs::kInline, zelto_signin_state},
    {"zelto_signin_mint", Runs::kTask, zelto_signin_mint},
    {"zelto_signin_share", Runs::kTask, zelto_signin_share},
    {"zelto_signin_forget", Runs::kTask, zelto_signin_forget},
    {"zelto_signin_forget_here", Runs::kTask, zelto_signin_forget_here},
};

// Exact match: length first, then the bytes.
const Route* find_route(std::string_view name) {
  for (const Route& route : kRoutes) {
    if (route.name.size() == name.size() && route.name == name) return &route;
  }
  return nullptr;
}

}  // namespace

bool app_invoke_handler(shell::CommandCall call) {
  const Route* route = find_route(call.name);
  if (route == nullptr) return false;  // the call is released here, unanswered
  if (route->runs == Runs::kInline) {
    route->body(std::move(call));
  } else {
    // The task can outlive this function, so it owns the call and a copy of the function pointer.
    // The lambda is mutable because a const capture could not be moved on into the body.
    shell::runtime::spawn(
        [body = route->body, call = std::move(call)]() mutable { body(std::move(call)); });
  }
  return true;
}
