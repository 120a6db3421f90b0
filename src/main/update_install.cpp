#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/app.h"
#include "src/main/child_process.h"
#include "src/main/commands.h"
#include "src/main/own_page.h"
#include "src/main/unicode_text.h"
#include "src/main/update_rules.h"
#include "src/main/update_slot.h"

namespace {

// The installer needs the application gone; give the page a moment to see the answer.
void exit_after_installer(shell::ShellApp app) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(900'000'000));
  if (!shell::request_exit(app, 0)) shell::exit_now(0);
}

support::Status<> start_installer(const std::filesystem::path& file, InstallerKind kind) {
  const ChildStreams streams{ChildStream::kInherit, ChildStream::kNull, ChildStream::kNull};
  switch (kind) {
    case InstallerKind::kExe:
    case InstallerKind::kMsi:
      return start_detached(file.native(), {"/S", "/UPDATE", "/R"}, streams);
    case InstallerKind::kAppImage: {
      struct stat info;
      if (::stat(file.c_str(), &info) == 0) (void)::chmod(file.c_str(), 0755);
      return start_detached(file.native(), {}, streams);
    }
    case InstallerKind::kDeb:
      break;
  }
  return start_detached("xdg-open", {file.native()}, streams);
}

}  // namespace

void zelto_update_install(shell::CommandCall call) {
  const shell::ShellApp& app = call.app;
  auto slot = take(call, shell::arg_state<UpdateSlot>(call, "slot"));
  if (!slot) return;
  if (!is_own_panel_page(call.window)) {
    call.responder.reject("update: not the application's own page");
    return;
  }
  std::filesystem::path file;
  uint64_t total = 0;
  uint64_t received = 0;
  {
    std::lock_guard<std::mutex> hold((*slot)->lock);
    if (!(*slot)->path) {
      call.responder.reject("no download in progress");
      return;
    }
    file = *(*slot)->path;
    total = (*slot)->total;
    received = (*slot)->received;
  }
  struct stat info;
  if (::stat(file.c_str(), &info) != 0 || info.st_size == 0 ||
      static_cast<uint64_t>(info.st_size) != received) {
    call.responder.reject("incomplete download");
    return;
  }
  if (total != 0 && total != received) {
    call.responder.reject("size mismatch");
    return;
  }
  // Anything that is not .exe, .msi or .appimage goes to the desktop's opener, as .deb does.
  const InstallerKind kind = installer_kind(file.filename().native()).value_or(InstallerKind::kDeb);
  if (auto started = start_installer(file, kind); !started) {
    call.responder.reject("Failed to start installer: " + started.error());
    return;
  }
  try {
    std::thread(exit_after_installer, app).detach();
  } catch (...) {
    std::abort();  // no thread for the exit: an internal fault
  }
  call.responder.resolve(lossy_utf8(file.native()));
}
