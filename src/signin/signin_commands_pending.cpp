// Placeholder bodies until the shared sign-in commands are built.
#include "src/signin/signin_commands.h"

namespace {
void not_built(shell::CommandCall call) {
  call.responder.reject("shared sign-in not built yet");
}
}  // namespace

void zelto_signin_state(shell::CommandCall call) {
  not_built(std::move(call));
}
void zelto_signin_mint(shell::CommandCall call) {
  not_built(std::move(call));
}
void zelto_signin_share(shell::CommandCall call) {
  not_built(std::move(call));
}
void zelto_signin_forget(shell::CommandCall call) {
  not_built(std::move(call));
}
void zelto_signin_forget_here(shell::CommandCall call) {
  not_built(std::move(call));
}
