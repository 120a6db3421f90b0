#include "framework/events.h"
#include "src/main/commands.h"
#include "src/main/download_folder.h"
#include "src/main/own_page.h"
#include "src/main/update_rules.h"
#include "src/main/update_slot.h"

void zelto_update_chunk(shell::CommandCall call) {
  const shell::ShellApp& app = call.app;
  auto slot = take(call, shell::arg_state<UpdateSlot>(call, "slot"));
  if (!slot) return;
  auto data = take(call, shell::arg_required_text(call, "data"));
  if (!data) return;
  if (!is_own_panel_page(call.window)) {
    call.responder.reject("update: not the application's own page");
    return;
  }
  const auto bytes = decode_base64(*data);
  if (!bytes) {
    call.responder.reject("bad base64");
    return;
  }
  uint64_t received = 0;
  uint64_t total = 0;
  {
    // Held across the append so that the file's length and `received` move together.
    std::lock_guard<std::mutex> hold((*slot)->lock);
    if (!(*slot)->path) {
      call.responder.reject("no download in progress");
      return;
    }
    if (auto appended = append_to_file(*(*slot)->path, bytes->data(), bytes->size()); !appended) {
      call.responder.reject(appended.error());
      return;
    }
    (*slot)->received += bytes->size();
    received = (*slot)->received;
    total = (*slot)->total;
  }
  nlohmann::ordered_json progress = nlohmann::ordered_json::object();
  progress["received"] = received;
  progress["total"] = total;
  progress["percent"] = update_percent(received, total);
  (void)shell::emit(app, "zelto://update-progress", progress);
  call.responder.resolve(received);
}
