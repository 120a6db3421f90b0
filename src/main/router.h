// The application's one invoke handler: picks the body of a page command by its exact name.
#pragma once

#include "framework/command.h"

// True when NAME is one of the application's commands: the body owns the call and answers
// it now (inline) or from a runtime task. False, with the call released unanswered, for any
// other name.
bool app_invoke_handler(shell::CommandCall call);
