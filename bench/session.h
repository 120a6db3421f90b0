// What the end-to-end benchmarks share: the fixture server with the benchmark page, starting
// our application or the floor on it, and the resident memory of a process tree.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace bench {

using namespace std::chrono_literals;

enum class Side { ours, floor };
const char* side_name(Side side);

// Serves the panel page: the page driver (label from ?driver=) and a beacon on its load event
// to /bench-loaded?driver=LABEL.
support::Result<std::unique_ptr<fixtures::FixtureServer>> start_bench_server();

struct Started {
  std::unique_ptr<fixtures::AppProcess> process;
  std::chrono::steady_clock::time_point exec_at;    // just before the start
  std::chrono::steady_clock::time_point loaded_at;  // the page's load beacon arrived
};

// Starts one side on the panel page with driver LABEL and waits for the page's load beacon.
// An isolated page times finely (see start_bench_server).
support::Result<Started> start_side(fixtures::FixtureServer& server, Side side,
                                    const std::string& label, bool isolated = false);

// The server with both sides running on isolated pages labelled "ours" and "floor" (the
// floor left out when not wanted); any failure ends the benchmark.
struct Stage {
  std::unique_ptr<fixtures::FixtureServer> server;
  Started ours, floor;
};
Stage open_stage(bool with_floor = true);

// Runs code in the page LABEL; any failure ends the benchmark with its text.
nlohmann::json run_page(fixtures::FixtureServer& server, const std::string& label,
                        const std::string& code, std::chrono::milliseconds timeout = 300s);

// Resident memory of a process, and of it with every descendant, in KiB.
long resident_kib(pid_t pid);
long tree_resident_kib(pid_t pid);

[[noreturn]] void give_up(const std::string& what);

}  // namespace bench
