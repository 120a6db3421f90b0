// End-to-end helpers for the main window and bridge tests, run inside tests/sandbox/enter: an
// HTTPS server on 127.0.0.1:443 playing the platform, the application as a child process,
// and X11 look-ups of its windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// The sandbox's value of VAR; fails the test program when it is not set.
std::string sandbox_env(const char* var);

std::string panel_origin();  // "https://" + the application host

struct SeenRequest {
  std::string host;
  std::string path;
  std::string query;  // without "?"
};

// Pages by path, answered on every host; a page calls report(key, value) (from
// page_prelude()) to hand a JSON value to the test.
class PlatformServer {
 public:
  PlatformServer();
  ~PlatformServer();
  PlatformServer(const PlatformServer&) = delete;
  PlatformServer& operator=(const PlatformServer&) = delete;

  void page(const std::string& path, std::string html);

  // Waits for a report under KEY, the first one whose value satisfies ACCEPT.
  std::optional<nlohmann::json> wait_report(
      const std::string& key, std::chrono::milliseconds timeout = 20s,
      std::function<bool(const nlohmann::json&)> accept = nullptr);
  std::vector<nlohmann::json> reports(const std::string& key);
  std::vector<SeenRequest> requests(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A <script> that defines report(key, value) with the page's own fetch.
std::string page_prelude();

// The application under test, started with ARGS and the sandbox's environment plus EXTRA
// (a value of "" set; use unset for removal), its standard error kept in a file.
class AppProcess {
 public:
  AppProcess(std::vector<std::string> args, std::map<std::string, std::string> extra = {},
             std::vector<std::string> unset = {});
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::string stderr_text() const;
  // Waits for the process to end; none on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
  std::optional<int> status_;
};

// The X11 side of the sandbox's display and window manager.
struct X11Window {
  unsigned long id = 0;
  std::string title;
  bool maximized = false;  // both _NET_WM_STATE_MAXIMIZED_* set
  int width = 0;
  int height = 0;
  int min_width = 0;  // WM_NORMAL_HINTS, 0 when none
  int min_height = 0;
};

// Managed client windows of PID, waiting until at least one is mapped.
std::vector<X11Window> client_windows(pid_t pid, std::chrono::milliseconds timeout = 20s);
std::optional<X11Window> query_window(unsigned long id);
// Asks the window manager to leave the maximized state.
void request_unmaximize(unsigned long id);
// Asks for a new size, as a user dragging the border would.
void request_resize(unsigned long id, int width, int height);

// Polls CHECK every 20 ms until it is true or the timeout passes.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout = 10s);

}  // namespace e2e
