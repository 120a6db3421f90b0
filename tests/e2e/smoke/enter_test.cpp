// tests/sandbox/enter seen from outside: exit status, clean-up however it ends, parallel runs.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/app_process.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AppOptions;
using fixtures::AppProcess;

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
  needle.push_back('\0');
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
    std::stringstream env;
    env << in.rdbuf();
    std::string text = env.str() + '\0';
    if (text.find(needle) != std::string::npos) found.push_back(pid);
  }
  if (proc) closedir(proc);
  return found;
}

bool gone_within(const std::string& sandbox_dir, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!processes_of(sandbox_dir).empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST(Enter, PassesTheExitStatusThrough) {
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

TEST(Enter, RunsWithNoInputUnderCi) {
  auto sandbox = enter("read -r line || echo no-input; xprop -root _NET_SUPPORTING_WM_CHECK",
                       {{"CI", "true"}});
  ASSERT_TRUE(sandbox);
  auto status = sandbox->wait_for_exit(30s);
  ASSERT_TRUE(status);
  EXPECT_EQ(describe(*status), "exit 0") << sandbox->stderr_text();
  EXPECT_NE(sandbox->stdout_text().find("no-input\n"), std::string::npos);
  EXPECT_NE(sandbox->stdout_text().find("window id #"), std::string::npos);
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
  ASSERT_EQ(dir.rfind("/", 0), 0u) << dir;
  EXPECT_TRUE(gone_within(dir, 5s));
  EXPECT_FALSE(exists(dir));
}

TEST(Enter, EndsWhenItIsKilled) {
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    auto sandbox = enter("echo \"$ZELTO_SANDBOX_DIR\"; exec sleep 300");
    ASSERT_TRUE(sandbox);
    auto line = sandbox->wait_for_stdout_line("/", 30s);
    ASSERT_TRUE(line.ok()) << line.error() << sandbox->stderr_text();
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
  for (int i = 0; i < 6; ++i) sandboxes.push_back(enter(script));
  for (auto& sandbox : sandboxes) {
    ASSERT_TRUE(sandbox);
    auto status = sandbox->wait_for_exit(60s);
    ASSERT_TRUE(status);
    EXPECT_EQ(describe(*status), "exit 0") << sandbox->stderr_text();
    EXPECT_EQ(sandbox->stdout_text(), "tls-ok\ndisplay-ok\nkeyring-ok\n") << sandbox->stderr_text();
  }
}

}  // namespace
