// The bodies of the application's page commands. Each takes the whole call, reads its
// arguments with the framework's decoders in its own order and answers through the call's
// responder exactly once.
#pragma once

#include "framework/command.h"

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
