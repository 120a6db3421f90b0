// tests/sandbox/enter seen from outside: exit status, clean-up however it ends, parallel runs.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/sandbox_env.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AppOptions;
using fixtures::AppProcess;

// Starts the sandbox script as a child process and judges it from outside by its exit status, its
// output and what it leaves running or on disk. Children may have detached or moved to another
// session, so they are found by the ZELTO_SANDBOX_DIR in their environment and not by parentage.
// Scripts under such a test print that directory first, to give the test something to search for.
// enter() records a failure and returns null when the start fails, so callers assert the pointer
// before using it. The RunDemo tests treat scripts/run-demo in the same way.
std::unique_ptr<AppProcess> enter(const std::string& script,
                                  std::vector<std::pair<std::string, std::string>> env = {}) {
  AppOptions options;
  options.exe = ZELTO_SANDBOX_ENTER;
  options.args = {"/bin/sh", "-c", script};
  options.env = std::move(env);
  auto app = AppProcess::start(options);
  if (!app.ok()) ADD_FAILURE() << app.error();
  return app.ok() ? std::move(app.value()) : nullptr;
}

// Processes whose environment names this sandbox directory.
std::vector<int> processes_of(const std::string& sandbox_dir) {
  std::vector<int> found;
  std::string needle = "ZELTO_SANDBOX_DIR=" + sandbox_dir;
  // Entries in environ end with a NUL. With it in the search text, a sandbox at /tmp/a1 does not
  // match the processes of /tmp/a12.
  needle.push_back('\0');
  DIR* proc = opendir("/proc");
  // If /proc cannot be opened, the loop does not run and the list stays empty.
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    int pid = std::atoi(entry->d_name);
    // atoi gives 0 for names that are not numbers, such as "self" or "meminfo", which leaves the
    // process directories.
    if (pid <= 0) continue;
    // A process may end during the scan or refuse access. The read then yields nothing and the
    // process is not counted.
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
    std::stringstream env;
    env << in.rdbuf();
    // The added NUL lets the last entry match even if it has no terminator of its own.
    std::string text = env.str() + '\0';
    if (text.find(needle) != std::string::npos) found.push_back(pid);
  }
  if (proc) closedir(proc);
  return found;
}

bool gone_within(const std::string& sandbox_dir, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!processes_of(sandbox_dir).empty()) {
    // Checked after a scan, so there is at least one look even with a timeout of zero.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  // An error of whatever kind counts as not there, and a symlink is judged by its target.
  return stat(path.c_str(), &st) == 0;
}

TEST(Enter, PassesTheExitStatusThrough) {
  // A script killed by a signal is reported as 128 plus the signal number: SIGTERM is 15 and gives
  // 143, SIGKILL is 9 and gives 137. The sandbox script exits with that number and does not die of
  // the signal itself.
  const std::pair<const char*, const char*> cases[] = {
      {"exit 0", "exit 0"},          {"exit 3", "exit 3"},          {"exit 77", "exit 77"},
      {"kill -TERM $$", "exit 143"}, {"kill -KILL $$", "exit 137"},
  };
  for (const auto& [script, expected] : cases) {
    auto sandbox = enter(script);
    ASSERT_TRUE(sandbox);
    auto status = sandbox->wait_for_exit(30s);
    ASSERT_TRUE(status) << script;
    EXPECT_EQ(describe(*status), expected) << script << "\n" << sandbox->stderr_text();
  }
}

TEST(Enter, HandsOnStandardInputAndRunsWithNoneUnderCi) {
  // With no input, read fails at once and the fallback is printed. With two lines, the script
  // takes the first and leaves the other unread.
  const std::pair<std::string, std::string> cases[] = {
      {"", "no-input\n"},  // AppProcess gives /dev/null
      {"first line\nsecond\n", "first line\n"},
  };
  for (const auto& [input, expected] : cases) {
    AppOptions options;
    options.exe = ZELTO_SANDBOX_ENTER;
    options.args = {"/bin/sh", "-c",
                    "read -r line && echo \"$line\" || echo no-input; "
                    "xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && echo display"};
    options.env = {{"CI", "true"}};
    options.stdin_text = input;
    auto sandbox = AppProcess::start(options);
    ASSERT_TRUE(sandbox.ok()) << sandbox.error();
    auto status = (*sandbox)->wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(describe(*status), "exit 0") << (*sandbox)->stderr_text();
    // xprop fails when it cannot open a display, so the last word shows that the sandbox has one
    // even with CI set.
    EXPECT_EQ((*sandbox)->stdout_text(), expected + "display\n");
  }
}

TEST(Enter, EndsEveryProcessItStartedAndRemovesItsFiles) {
  // Left-behind children of every kind: in the background, detached, in a new session.
  auto sandbox = enter(
      "echo \"$ZELTO_SANDBOX_DIR\"; sleep 300 & (sleep 300 &) ; setsid sleep 300 & "
      "touch \"$TMPDIR/left-behind\"; exit 0");
  ASSERT_TRUE(sandbox);
  auto status = sandbox->wait_for_exit(30s);
  ASSERT_TRUE(status);
  EXPECT_EQ(describe(*status), "exit 0") << sandbox->stderr_text();
  ASSERT_FALSE(sandbox->stdout_lines().empty());
  std::string dir = sandbox->stdout_lines().front();
  // True when the line starts with a slash. Without this check an empty line would match no
  // process, and the search below would pass without having looked for anything.
  ASSERT_EQ(dir.rfind("/", 0), 0u) << dir;
  // The sandbox may exit slightly before the last of its processes is gone, so the search is
  // repeated for up to five seconds.
  EXPECT_TRUE(gone_within(dir, 5s));
  EXPECT_FALSE(exists(dir));
}

TEST(Enter, EndsWhenItIsKilled) {
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    // exec turns the shell into the sleep, so the sandbox stays up until the signal comes.
    auto sandbox = enter("echo \"$ZELTO_SANDBOX_DIR\"; exec sleep 300");
    ASSERT_TRUE(sandbox);
    // The directory line also proves that the sandbox is running. A signal sent earlier would test
    // its start and not its end.
    auto line = sandbox->wait_for_stdout_line("/", 30s);
    ASSERT_TRUE(line.ok()) << line.error() << sandbox->stderr_text();
    // Shows that the search does find this sandbox's processes; if it could not, gone_within would
    // succeed at once.
    ASSERT_FALSE(processes_of(*line).empty());
    kill(sandbox->pid(), sig);  // the script alone, not its process group
    ASSERT_TRUE(sandbox->wait_for_exit(10s)) << "signal " << sig;
    EXPECT_TRUE(gone_within(*line, 5s)) << "signal " << sig;
    // Only a SIGKILL leaves the empty mount point behind: nothing ran to remove it.
    if (sig != SIGKILL) {
      EXPECT_FALSE(exists(*line)) << "signal " << sig;
    }
  }
}

TEST(Enter, ParallelSandboxesEachHaveTheirOwnPortDisplayAndBus) {
  // Each one listens on 443 with its own certificate, checks it through the system trust
  // store, and uses display :0 and a keyring of its own.
  const std::string script = R"(
    openssl s_server -quiet -accept 127.0.0.1:443 -cert "$ZELTO_TEST_CERT" \
      -key "$ZELTO_TEST_KEY" -www >/dev/null 2>&1 &
    for i in $(seq 1 100); do
      if echo | openssl s_client -connect app.zelto.example:443 -servername app.zelto.example \
          -CAfile /etc/ssl/certs/ca-certificates.crt -verify_return_error >/dev/null 2>&1; then
        echo tls-ok; break
      fi
      sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && echo display-ok
    printf v | secret-tool store --label=x k "$ZELTO_SANDBOX_DIR" && secret-tool lookup k \
      "$ZELTO_SANDBOX_DIR" >/dev/null && echo keyring-ok
  )";
  std::vector<std::unique_ptr<AppProcess>> sandboxes;
  // All six are started before the first is waited for, so that they run side by side and a shared
  // port, display or bus would clash.
  for (int i = 0; i < 6; ++i) sandboxes.push_back(enter(script));
  for (auto& sandbox : sandboxes) {
    ASSERT_TRUE(sandbox);
    // The script tries the TLS connection up to 100 times with 0.05 seconds between tries, about 5
    // seconds of sleeping alone, and six sandboxes share the machine.
    auto status = sandbox->wait_for_exit(60s);
    ASSERT_TRUE(status);
    EXPECT_EQ(describe(*status), "exit 0") << sandbox->stderr_text();
    // Each step prints its own word when it succeeds, so a missing word names the step that
    // failed.
    EXPECT_EQ(sandbox->stdout_text(), "tls-ok\ndisplay-ok\nkeyring-ok\n") << sandbox->stderr_text();
  }
}

}  // namespace

// scripts/run-demo, the body of `make run`, both ways it can go.
class RunDemo : public ::testing::Test {
 protected:
  // Runs the demo script with the build directory as its argument. The caller's display variables
  // are removed, so the env argument alone decides which way the script goes. The display test
  // passes DISPLAY here, so a value in env has to win over the same name in unset_env.
  std::unique_ptr<AppProcess> run_demo(std::vector<std::pair<std::string, std::string>> env) {
    AppOptions options;
    options.exe = ZELTO_RUN_DEMO;
    options.args = {ZELTO_BUILD_DIR};
    options.env = std::move(env);
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
    auto app = AppProcess::start(options);
    if (!app.ok()) ADD_FAILURE() << app.error();
    return app.ok() ? std::move(app.value()) : nullptr;
  }
};

TEST_F(RunDemo, WithoutADisplaySavesAScreenshotOfTheLoadedPanel) {
  std::string shot = std::string(ZELTO_BUILD_DIR) + "/demo-screenshot.png";
  // A picture from an earlier run would otherwise satisfy the check at the end.
  std::remove(shot.c_str());
  auto demo = run_demo({});
  ASSERT_TRUE(demo);
  auto status = demo->wait_for_exit(90s);
  ASSERT_TRUE(status);
  EXPECT_EQ(describe(*status), "exit 0") << demo->stdout_text() << demo->stderr_text();
  std::string out = demo->stdout_text();
  EXPECT_NE(out.find("demo page loaded in window main (window.__SHELL__ present)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("screenshot saved to " + shot + "\n"), std::string::npos) << out;
  // The first eight bytes of a PNG file are fixed, which tells an image from an empty or broken
  // file without decoding it.
  EXPECT_EQ(fixtures::read_file(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(RunDemo, OnTheUsersDisplayTheWindowOpensThereUntilItEnds) {
  // A display of the caller's own, outside any sandbox; -displayfd 1 prints its number.
  AppOptions xvfb;
  xvfb.exe = "/usr/bin/Xvfb";
  xvfb.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1600x1000x24"};
  auto display = AppProcess::start(xvfb);
  ASSERT_TRUE(display.ok()) << display.error();
  // The empty text accepts whatever line comes first, which is the display number: "99" becomes
  // ":99" below. Xvfb writes it once it is ready for clients, so nothing connects too early.
  auto number = (*display)->wait_for_stdout_line("", 20s);
  ASSERT_TRUE(number.ok()) << number.error() << (*display)->stderr_text();

  auto demo = run_demo({{"DISPLAY", ":" + *number}});
  ASSERT_TRUE(demo);
  auto loaded = demo->wait_for_stdout_line("demo page loaded", 60s);
  ASSERT_TRUE(loaded.ok()) << loaded.error() << demo->stdout_text() << demo->stderr_text();
  // No wait is needed here, because the script announces the display before the page can have
  // loaded.
  EXPECT_NE(demo->stdout_text().find("opening the demo panel on your display"), std::string::npos);

  AppOptions list;
  list.exe = "/usr/bin/xwininfo";
  list.args = {"-root", "-children"};
  list.env = {{"DISPLAY", ":" + *number}};
  auto windows = AppProcess::start(list);
  ASSERT_TRUE(windows.ok()) << windows.error();
  // The list is complete once xwininfo has ended, so its output is read after that.
  ASSERT_TRUE((*windows)->wait_for_exit(10s));
  // With no window manager there, the main window keeps its restored size.
  EXPECT_NE((*windows)->stdout_text().find("1280x800+"), std::string::npos)
      << "the main window is not on the display:\n"
      << (*windows)->stdout_text();

  // Ending run-demo ends the sandbox and the app with it.
  kill(demo->pid(), SIGTERM);
  EXPECT_TRUE(demo->wait_for_exit(10s));
}
