/*
 * Starts a second process of this same program on an address the page supplies. The address must
 * parse and be https on the panel's host before the executable is looked up. Each failing step
 * answers the call and returns, so the final resolve is reached only once the child has started.
 */
#include <errno.h>
#include <unistd.h>

#include "src/main/child_process.h"
#include "src/main/commands.h"
#include "src/main/os_error.h"
#include "src/main/own_page.h"
#include "src/main/panel_address.h"
#include "support/url/url.h"

namespace {

support::Result<std::string> current_executable() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length < 0) return support::fail(os_error_text(errno));
  // readlink cuts a long path without an error, so a completely filled buffer cannot be told from
  // a truncated one and is refused.
  if (static_cast<std::size_t>(length) == path.size())
    return support::fail(os_error_text(ENAMETOOLONG));
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace

void zelto_open_app_window(shell::CommandCall call) {
  auto address = take(call, shell::arg_required_text(call, "url"));
  if (!address) return;
  const auto panel = url::parse(builtin_panel_address());
  if (!panel) {
    call.responder.reject("zelto_open_app_window: no panel address");
    return;
  }
  const auto target = url::parse(*address);
  if (!target) {
    call.responder.reject("bad address");
    return;
  }
  // The parsed address is what is checked, and its href is what the new process receives, so the
  // two cannot differ.
  if (!is_https_on_panel_host(*target)) {
    call.responder.reject("foreign host refused");
    return;
  }
  auto program = current_executable();
  if (!program) {
    call.responder.reject(program.error());
    return;
  }
  // The new instance is reaped when it ends; it keeps its own life otherwise.
  auto started = start_detached(*program, {target->href()}, {});
  if (!started) {
    call.responder.reject(started.error());
    return;
  }
  call.responder.resolve(nullptr);
}
