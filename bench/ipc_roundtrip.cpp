// ipc_roundtrip: sequential page-to-native round trips (p50, p99) and throughput with 64 in
// flight, our __SHELL__.core.invoke of an inline command against the floor's bare script
// message with reply; and, to show what the carrier itself costs, against the floor's bare
// fetch to a request scheme, the carrier our page API takes first. Both programs run at
// once; their rounds alternate.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/session.h"

namespace {

constexpr int kSequential = 20000;
constexpr int kInFlight = 64;
constexpr int kRounds = 3;

enum class Carrier { ours, floor_message, floor_scheme };

// The page's call: ours through the page API (tts_available answers from its cache after the
// first call), the floor's through its echo handler or its echo scheme.
std::string call_of(Carrier carrier) {
  switch (carrier) {
    case Carrier::ours:
      return "const call = (i) => window.__SHELL__.core.invoke('tts_available', {probe: i});";
    case Carrier::floor_message:
      return "const h = window.webkit.messageHandlers.floor;"
             "const call = (i) => h.postMessage({probe: i});";
    case Carrier::floor_scheme:
      return "const call = (i) => fetch('floor-ipc://localhost/echo', {method: 'POST',"
             "  headers: {'Content-Type': 'application/json'}, body: JSON.stringify({probe: i})})"
             "  .then((r) => r.text()).then(JSON.parse);";
  }
  return "";
}

struct Round {
  double p50_us = 0, p99_us = 0, calls_per_s = 0;
};

Round run_round(fixtures::FixtureServer& server, Carrier carrier) {
  const std::string label = carrier == Carrier::ours ? "ours" : "floor";
  nlohmann::json got = bench::run_page(server, label,
                                       call_of(carrier) + R"js(
    await call(0);
    const n = )js" + std::to_string(kSequential) +
                                           R"js(;
    const took = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      const start = performance.now();
      await call(i);
      took[i] = performance.now() - start;
    }
    took.sort();
    const at = (p) => took[Math.min(n - 1, Math.round(p * (n - 1)))] * 1000;
    let next = 0;
    const worker = async () => { while (next < n) { next++; await call(next); } };
    const begin = performance.now();
    await Promise.all(Array.from({length: )js" +
                                           std::to_string(kInFlight) + R"js(}, worker));
    const seconds = (performance.now() - begin) / 1000;
    return {p50: at(0.5), p99: at(0.99), rate: n / seconds};
  )js");
  return {got["p50"].get<double>(), got["p99"].get<double>(), got["rate"].get<double>()};
}

}  // namespace

int main() {
  bench::Stage stage = bench::open_stage();
  fixtures::FixtureServer* server = stage.server.get();

  std::vector<double> p50[3], p99[3], rate[3];
  for (int round = 0; round < kRounds; ++round) {
    for (Carrier carrier : {Carrier::ours, Carrier::floor_message, Carrier::floor_scheme}) {
      Round r = run_round(*server, carrier);
      auto i = static_cast<size_t>(carrier);
      p50[i].push_back(r.p50_us);
      p99[i].push_back(r.p99_us);
      rate[i].push_back(r.calls_per_s);
    }
  }
  using bench::median;
  bench::report("ipc_roundtrip p50", median(p50[0]), median(p50[1]), "us");
  bench::report("ipc_roundtrip p99", median(p99[0]), median(p99[1]), "us");
  bench::report("ipc_roundtrip 64 in flight", median(rate[0]), median(rate[1]), "calls/s");
  bench::report("ipc_roundtrip p50 vs bare scheme", median(p50[0]), median(p50[2]), "us");
  bench::report("ipc_roundtrip p99 vs bare scheme", median(p99[0]), median(p99[2]), "us");
  bench::report("ipc_roundtrip 64 in flight vs bare scheme", median(rate[0]), median(rate[2]),
                "calls/s");
  return 0;
}
