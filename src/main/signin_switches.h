// The two command-line sign-in switches: report or end the shared sign-in, print one line,
// and end the process before anything else of the application starts.
#pragma once

#include "src/main/startup_rules.h"

// Runs the state query when its switch is set (even with the sign-out switch), else the
// sign-out. Never returns.
[[noreturn]] void run_signin_switches(const SwitchSet& switches);
