/*
 * Serves the benchmark page from a local fixture server, launches a process on it and then drives
 * the loaded page by script. The label ties the steps together: start_side puts it in the page's
 * URL, the page's beacon sends it back, and run_page uses it to pick the page, so a page has to
 * load before code is sent to it. start_bench_server and start_side hand errors back as results,
 * while open_stage and run_page end the process through give_up.
 */
#include "bench/session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "build_settings.h"

namespace bench {
namespace {

constexpr const char* kPath = "/app/ambrel";

}  // namespace

const char* side_name(Side side) {
  return side == Side::ours ? "ours" : "floor";
}

void give_up(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

support::Result<std::unique_ptr<fixtures::FixtureServer>> start_bench_server() {
  auto server = fixtures::FixtureServer::start();
  if (!server.ok()) return support::fail(server.error());
  // The beacon goes out once everything the page loads (the driver too) has finished.
  const std::string beacon =
      "<script>addEventListener('load', () => fetch('/bench-loaded?driver=' + "
      "encodeURIComponent(new URLSearchParams(location.search).get('driver')), "
      "{method: 'POST', cache: 'no-store'}));</script>";
  // With ?isolated=1 cross-origin isolated, so that performance.now() is finer than WebKit's
  // default 1 ms; start-up and memory take the plain page.
  const std::string html = fixtures::driver_page("Bench", beacon);
  (*server)->route(
      "GET", kPath,
      [html](const fixtures::Request& request) {
        // The handler holds its own copy of html because it runs after start_bench_server has
        // returned.
        fixtures::Reply reply = fixtures::html_reply(html);
        if (request.param("isolated") == "1") {
          reply.headers = {{"Cross-Origin-Opener-Policy", "same-origin"},
                           {"Cross-Origin-Embedder-Policy", "require-corp"}};
        }
        return reply;
      },
      settings::kAppHost);
  (*server)->route("POST", "/bench-loaded",
                   [](const fixtures::Request&) { return fixtures::text_reply(""); });
  return server;
}

support::Result<Started> start_side(fixtures::FixtureServer& server, Side side,
                                    const std::string& label, bool isolated) {
  fixtures::AppOptions options;
  options.exe = side == Side::ours ? ZELTO_AMBREL_EXE : BENCH_FLOOR_EXE;
  options.args = {server.url(settings::kAppHost, std::string(kPath) + "?driver=" + label +
                                                     (isolated ? "&isolated=1" : ""))};
  options.env = {{"ZELTO_SHARED_SIGNIN", "0"}};
  Started started;
  started.exec_at = std::chrono::steady_clock::now();
  auto process = fixtures::AppProcess::start(options);
  if (!process.ok()) return support::fail(process.error());
  started.process = std::move(process).value();
  auto loaded = server.wait_for_request(
      [&](const fixtures::Request& r) {
        // Matching the label as well as the path keeps another page's beacon from ending this
        // wait.
        return r.path == "/bench-loaded" && r.param("driver") == label;
      },
      60s);
  if (!loaded.ok()) {
    return support::fail(std::string(side_name(side)) + " never loaded its page: " +
                         loaded.error() + "\n" + started.process->stderr_text());
  }
  // Takes the time recorded with the request, not the time this thread woke up, so the wait itself
  // adds nothing to the start-up figure.
  started.loaded_at = loaded->at;
  return started;
}

Stage open_stage(bool with_floor) {
  Stage stage;
  auto server = start_bench_server();
  if (!server.ok()) give_up(server.error());
  stage.server = std::move(server).value();
  for (Side side : {Side::ours, Side::floor}) {
    // Ours comes first in the list, so leaving here skips just the floor; stage.floor.process then
    // stays null.
    if (side == Side::floor && !with_floor) break;
    auto started = start_side(*stage.server, side, side_name(side), true);
    if (!started.ok()) give_up(started.error());
    (side == Side::ours ? stage.ours : stage.floor) = std::move(started).value();
  }
  return stage;
}

nlohmann::json run_page(fixtures::FixtureServer& server, const std::string& label,
                        const std::string& code, std::chrono::milliseconds timeout) {
  auto result = server.run_js(label, code, timeout);
  if (!result.ok()) give_up("page " + label + ": " + result.error());
  return *result;
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "VmRSS:"; stol passes over the blanks and stops at the unit, so
    // "VmRSS:   1234 kB" gives 1234. A process that has gone has no such line and yields 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Recurses through the children's children. Resident pages shared by several processes are counted
// once for each of them.
long tree_resident_kib(pid_t pid) {
  long sum = resident_kib(pid);
  for (pid_t child : fixtures::child_pids(pid)) sum += tree_resident_kib(child);
  return sum;
}

}  // namespace bench
