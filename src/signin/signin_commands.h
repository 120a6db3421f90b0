// The page's sign-in commands. Each takes the whole call, reads its arguments and answers
// it through the call's responder exactly once.
#pragma once

#include "framework/command.h"

void zelto_signin_state(shell::CommandCall call);        // inline
void zelto_signin_mint(shell::CommandCall call);         // task
void zelto_signin_share(shell::CommandCall call);        // task
void zelto_signin_forget(shell::CommandCall call);       // task
void zelto_signin_forget_here(shell::CommandCall call);  // task
