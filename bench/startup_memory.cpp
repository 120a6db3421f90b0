// startup: exec to the page's load beacon reaching the fixture server; memory: the resident
// memory of the process and all its descendants (the WebKit processes) 2 s after that. Our
// application (shared sign-in off) against the floor, starts alternating.
#include <chrono>
#include <thread>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/session.h"

namespace {

constexpr int kRuns = 7;

struct Run {
  double startup_ms = 0;
  double resident_mb = 0;
};

Run run_once(fixtures::FixtureServer& server, bench::Side side, int index) {
  std::string label = std::string(bench::side_name(side)) + "-" + std::to_string(index);
  auto started = bench::start_side(server, side, label);
  if (!started.ok()) bench::give_up(started.error());
  Run run;
  run.startup_ms =
      std::chrono::duration<double, std::milli>(started->loaded_at - started->exec_at).count();
  std::this_thread::sleep_until(started->loaded_at + std::chrono::seconds(2));
  run.resident_mb = bench::tree_resident_kib(started->process->pid()) / 1024.0;
  started->process->kill_tree();
  (void)started->process->wait_for_exit(std::chrono::seconds(10));
  return run;
}

}  // namespace

int main() {
  auto server = bench::start_bench_server();
  if (!server.ok()) bench::give_up(server.error());
  // One start of each first, so that neither side pays for a cold disk cache.
  run_once(**server, bench::Side::ours, -1);
  run_once(**server, bench::Side::floor, -1);
  std::vector<double> startup[2], memory[2];
  for (int i = 0; i < kRuns; ++i) {
    for (bench::Side side : {bench::Side::ours, bench::Side::floor}) {
      Run run = run_once(**server, side, i);
      startup[side == bench::Side::ours ? 0 : 1].push_back(run.startup_ms);
      memory[side == bench::Side::ours ? 0 : 1].push_back(run.resident_mb);
    }
  }
  bench::report("startup", bench::median(startup[0]), bench::median(startup[1]), "ms");
  bench::report("memory", bench::median(memory[0]), bench::median(memory[1]), "MiB");
  return 0;
}
