// The `event` plugin: pages listen to, stop listening to and emit events.
#include "framework/events.h"
#include "framework/internal.h"
#include "framework/plugins/plugin.h"

namespace shell {
namespace {

nlohmann::json payload_of(const CommandCall& call) {
  const nlohmann::json* args = call.payload.json();
  if (!args || !args->is_object()) return nullptr;
  auto it = args->find("payload");
  return it == args->end() ? nlohmann::json(nullptr) : *it;
}

support::Result<uint64_t> required_id(const CommandCall& call, std::string_view key) {
  auto id = arg_optional_u64(call, key);
  if (!id.ok()) return support::fail(id.error());
  if (!*id) {
    return support::fail(missing_key_text(call, key));
  }
  return **id;
}

bool handle_event(CommandCall& call, std::string_view cmd) {
  const Responder& answer = call.responder;
  // Dispatch runs on the main thread, so the window's page listeners are ours to touch.
  detail::WindowRecord& window = *call.window.record;
  if (cmd == "listen") {
    auto event = arg_required_text(call, "event");
    if (!event.ok()) return answer.reject(event.error()), true;
    auto handler = required_id(call, "handler");
    if (!handler.ok()) return answer.reject(handler.error()), true;
    window.page_listeners.emplace(*event, *handler);
    answer.resolve(*handler);
    return true;
  }
  if (cmd == "unlisten") {
    auto event = arg_required_text(call, "event");
    if (!event.ok()) return answer.reject(event.error()), true;
    auto handler = required_id(call, "eventId");
    if (!handler.ok()) return answer.reject(handler.error()), true;
    auto [first, last] = window.page_listeners.equal_range(*event);
    for (auto it = first; it != last; ++it) {
      if (it->second == *handler) {
        window.page_listeners.erase(it);
        break;
      }
    }
    answer.resolve(nullptr);
    return true;
  }
  if (cmd == "emit") {
    auto event = arg_required_text(call, "event");
    if (!event.ok()) return answer.reject(event.error()), true;
    auto sent = emit(call.app, *event, payload_of(call));
    if (!sent.ok()) return answer.reject(sent.error()), true;
    answer.resolve(nullptr);
    return true;
  }
  if (cmd == "emit_to") {
    auto target = arg_required_text(call, "target");
    if (!target.ok()) return answer.reject(target.error()), true;
    auto event = arg_required_text(call, "event");
    if (!event.ok()) return answer.reject(event.error()), true;
    auto sent = emit_to(call.app, *target, *event, payload_of(call));
    if (!sent.ok()) return answer.reject(sent.error()), true;
    answer.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace

const BuiltinPlugin kEventPlugin{"event", handle_event};

}  // namespace shell
