#include "src/main/commands.h"
#include "src/main/download_folder.h"
#include "src/main/own_page.h"
#include "src/main/unicode_text.h"
#include "src/main/update_rules.h"
#include "src/main/update_slot.h"

void zelto_update_begin(shell::CommandCall call) {
  auto slot = take(call, shell::arg_state<UpdateSlot>(call, "slot"));
  if (!slot) return;
  auto filename = take(call, shell::arg_required_text(call, "filename"));
  if (!filename) return;
  auto total = take(call, shell::arg_optional_u64(call, "total"));
  if (!total) return;
  // The page chooses a file that the application later runs: only its own page may.
  if (!is_own_panel_page(call.window)) {
    call.responder.reject("update: not the application's own page");
    return;
  }
  auto name = sanitize_installer_name(*filename);
  if (!name) {
    call.responder.reject(name.error());
    return;
  }
  if (!installer_kind(*name)) {
    call.responder.reject("unsupported installer kind");
    return;
  }
  const std::filesystem::path folder = download_folder_path();
  if (auto ready = prepare_download_folder(folder); !ready) {
    call.responder.reject(ready.error());
    return;
  }
  const std::filesystem::path file = folder / *name;
  if (auto created = create_empty_file(file); !created) {
    call.responder.reject(created.error());
    return;
  }
  {
    std::lock_guard<std::mutex> hold((*slot)->lock);
    (*slot)->path = file;
    (*slot)->total = total->value_or(0);
    (*slot)->received = 0;
  }
  call.responder.resolve(lossy_utf8(file.native()));
}
