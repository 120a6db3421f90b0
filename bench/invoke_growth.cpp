// invoke_growth: resident memory of the application process across 100,000 sequential
// invokes (after 40,000 to warm up: some 20 s after start-up the application process still
// gives back about a third of its memory at once), against the floor's process across as many bare
// script messages. The target is ours growing less than 5 %.
#include <chrono>
#include <string>
#include <thread>

#include "bench/bench_figures.h"
#include "bench/session.h"

namespace {

constexpr int kWarmUp = 40000;
constexpr int kCalls = 100000;
constexpr int kPerJob = 20000;

std::string calls(bench::Side side, int count) {
  std::string call = side == bench::Side::ours
                         ? "window.__SHELL__.core.invoke('tts_available', {probe: i})"
                         : "window.webkit.messageHandlers.floor.postMessage({probe: i})";
  return "for (let i = 0; i < " + std::to_string(count) + "; i++) await " + call + "; return null;";
}

double growth_percent(fixtures::FixtureServer& server, bench::Side side, pid_t pid) {
  const std::string label = bench::side_name(side);
  for (int done = 0; done < kWarmUp; done += kPerJob) {
    bench::run_page(server, label, calls(side, kPerJob));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long before = bench::resident_kib(pid);
  for (int done = 0; done < kCalls; done += kPerJob) {
    bench::run_page(server, label, calls(side, kPerJob));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = bench::resident_kib(pid);
  return 100.0 * static_cast<double>(after - before) / static_cast<double>(before);
}

}  // namespace

int main() {
  bench::Stage stage = bench::open_stage();
  fixtures::FixtureServer* server = stage.server.get();
  double ours_growth = growth_percent(*server, bench::Side::ours, stage.ours.process->pid());
  double floor_growth = growth_percent(*server, bench::Side::floor, stage.floor.process->pid());
  bench::report("invoke_growth", ours_growth, floor_growth, "%");
  return 0;
}
