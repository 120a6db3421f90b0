// Work for the GTK main loop from any thread. Every GTK and WebKit call goes through here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "support/result.h"

namespace shell::main_thread {

// The error text of every request made after the event loop has ended.
inline constexpr const char* kLoopGone = "the event loop is no longer running";

// True on the thread that runs (or will run) the framework's main loop.
bool is_main_thread();

// Queues FN for the main loop's next turn, also when called on the main thread. Fails with
// kLoopGone once the loop has ended; FN is then dropped without running.
support::Status<> post(std::function<void()> fn);

// Runs FN on the main thread and waits for it; on the main thread it runs at once. Fails
// with kLoopGone instead of hanging when the loop ends before FN ran.
support::Status<> call(std::function<void()> fn);

template <class T>
support::Result<T> call_for(std::function<T()> fn) {
  std::optional<T> out;
  auto done = call([&] { out.emplace(fn()); });
  if (!done.ok()) return support::fail(std::string(done.error()));
  return std::move(*out);
}

// Loop life cycle, driven by the application (and by tests that run a loop of their own):
// bind the calling thread as the main thread, then end: from then on requests fail, and
// queued work is dropped without running.
void bind_current_thread();
void end_loop();
bool loop_ended();

}  // namespace shell::main_thread
