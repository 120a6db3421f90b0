// The bodies of the application's page commands. Each takes the whole call, reads its
// arguments with the framework's decoders in its own order and answers through the call's
// responder exactly once.
#pragma once

#include <optional>

#include "framework/command.h"
#include "support/result.h"

// The value of one argument read, or none once the call has been answered with the
// decoder's text: `auto text = take(call, shell::arg_required_text(call, "text"));`.
template <class T>
std::optional<T> take(const shell::CommandCall& call, support::Result<T> read) {
  if (!read) {
    call.responder.reject(read.error());
    return std::nullopt;
  }
  return std::move(read).value();
}

void tts_available(shell::CommandCall call);
void tts_speak(shell::CommandCall call);
void tts_stop(shell::CommandCall call);

// zelto_gate_open and zelto_gate_show share this body.
void zelto_gate_open(shell::CommandCall call);
void zelto_app_ready(shell::CommandCall call);

// Run as tasks on the runtime's workers.
void zelto_window_ctl(shell::CommandCall call);
void zelto_open_window(shell::CommandCall call);

void zelto_open_app_window(shell::CommandCall call);

void zelto_update_begin(shell::CommandCall call);
void zelto_update_chunk(shell::CommandCall call);
void zelto_update_install(shell::CommandCall call);
