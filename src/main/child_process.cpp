/*
 * Starts programs through posix_spawnp and collects their exit in one of two ways. A caller of
 * start_child either blocks in wait_child or hands the pid to reap_when_done, which start_detached
 * does by itself. Use just one of the two for a pid, since a child can be reaped only once.
 */
#include "src/main/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "src/main/os_error.h"

extern char** environ;

namespace {

// posix_spawn owners, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  // Copying is ruled out because two owners would destroy the same spawn objects twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Libraries of this process leave SIGPIPE ignored, and the starting thread may block
// signals: a started program gets SIGPIPE back at its default and no blocked signal.
void start_with_default_signals(posix_spawnattr_t& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  // The mask and the default set above take effect only with these flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// A C string ends at its first NUL, so the program would receive a silently shortened argument.
bool holds_nul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

}  // namespace

support::Result<pid_t> start_child(const std::string& program, const std::vector<std::string>& args,
                                   ChildStreams streams) {
  if (holds_nul(program)) return support::fail(os_error_text(EINVAL));
  for (const std::string& arg : args) {
    if (holds_nul(arg)) return support::fail(os_error_text(EINVAL));
  }
  // The pointers borrow from program and args, which outlive the spawn call; the list must end in
  // a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  const std::pair<ChildStream, int> wiring[] = {
      {streams.input, 0}, {streams.output, 1}, {streams.error, 2}};
  for (const auto& [stream, fd] : wiring) {
    // An inherited stream needs no action, as the child keeps the descriptor it already has.
    if (stream == ChildStream::kNull) {
      posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null",
                                       fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  start_with_default_signals(setup.attributes);
  pid_t pid = 0;
  // glibc's posix_spawnp reports the exec failure itself, as an error number.
  const int rc =
      posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) return support::fail(os_error_text(rc));
  return pid;
}

std::optional<int> wait_child(pid_t pid) {
  int status = 0;
  // A signal may interrupt the wait, which is then repeated; other errors, such as a child already
  // reaped, give none.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return std::nullopt;
}

void reap_when_done(pid_t pid) {
  // GLib does the reaping before it runs the callback, so the default main context must be running
  // for the child to be collected.
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
}

support::Status<> start_detached(const std::string& program, const std::vector<std::string>& args,
                                 ChildStreams streams) {
  auto started = start_child(program, args, streams);
  if (!started) return support::fail(std::move(started).error());
  reap_when_done(*started);
  return support::ok_status();
}
