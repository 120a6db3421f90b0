// Starting child processes: programs found on PATH, streams inherited or null, and each
// child that is not waited for reaped on its own (never waitpid(-1), never SIGCHLD ignored).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

enum class ChildStream { kInherit, kNull };

struct ChildStreams {
  ChildStream input = ChildStream::kInherit;
  ChildStream output = ChildStream::kInherit;
  ChildStream error = ChildStream::kInherit;
};

// Starts program with args (not counting the program name); the error is the os-error text,
// "Invalid argument (os error 22)" for a NUL inside any of them.
support::Result<pid_t> start_child(const std::string& program, const std::vector<std::string>& args,
                                   ChildStreams streams);

// Waits for that child alone; its exit status, or none when it was killed or the wait failed.
std::optional<int> wait_child(pid_t pid);

// Reaps the child when it ends, from the GLib main context, and keeps no other handle.
void reap_when_done(pid_t pid);

// start_child, then reap_when_done.
support::Status<> start_detached(const std::string& program, const std::vector<std::string>& args,
                                 ChildStreams streams);
