// Shared pieces of the access-rule end-to-end tests: the probe program's runs, and the window
// icons the X server holds for a process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace acl_e2e {

using namespace std::chrono_literals;

// What one window's page saw: its address, its own text, and each call's outcome by name.
struct PageProbe {
  std::string href;
  std::string page;
  std::map<std::string, nlohmann::json> calls;  // name -> {"ok", "value" | "error"}
};

// The fixture server answers every path of every host with a small page; a plain-http server
// on port 80 does the same for http addresses.
class ProbeRun {
 public:
  ProbeRun();
  ~ProbeRun();

  // Starts the probe program with these windows and calls; answers each window's probe.
  std::map<std::string, PageProbe> run(
      const std::vector<std::pair<std::string, std::string>>& windows, const nlohmann::json& calls);

  std::unique_ptr<fixtures::FixtureServer> server;
  std::unique_ptr<fixtures::AppProcess> app;

 private:
  struct PlainHttp;
  std::unique_ptr<PlainHttp> http_;
};

// An icon as _NET_WM_ICON holds it, turned into RGBA rows.
struct WindowIcon {
  std::string title;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Every mapped, titled top-level window of PID with its first icon (empty when none).
std::vector<WindowIcon> window_icons(pid_t pid);

}  // namespace acl_e2e
