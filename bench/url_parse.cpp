// Our URL parser against GLib's g_uri_parse over the conformance inputs both accept.
#include <glib.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "build_settings.h"
#include "support/url/url.h"

namespace {

struct Case {
  std::string input;
  std::string base;  // "" when none
};

// Returns the seconds for all rounds together. The cases were filtered beforehand, so both timers
// work through the same inputs.
double time_ours(const std::vector<Case>& cases, int rounds) {
  auto start = std::chrono::steady_clock::now();
  size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    for (const Case& c : cases) {
      auto parsed = c.base.empty() ? url::parse(c.input) : url::parse(c.input, c.base);
      sink += parsed ? parsed->path.size() : 0;
    }
  }
  // Adding up path lengths and testing the sum here keeps the parse results in use, so the
  // optimiser can't drop the loop's work.
  if (sink == 42) std::puts("");
  return bench::seconds_since(start);
}

double time_glib(const std::vector<Case>& cases, int rounds) {
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (const Case& c : cases) {
      GUri* uri = nullptr;
      if (c.base.empty()) {
        uri = g_uri_parse(c.input.c_str(), G_URI_FLAGS_NONE, nullptr);
      } else {
        // The base is parsed again for each case, because url::parse also receives its base as
        // text. Releasing the results falls within the timed part too.
        GUri* base = g_uri_parse(c.base.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (base) uri = g_uri_parse_relative(base, c.input.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (base) g_uri_unref(base);
      }
      if (uri) g_uri_unref(uri);
    }
  }
  return bench::seconds_since(start);
}

bool glib_accepts(const Case& c) {
  GError* error = nullptr;
  GUri* base = c.base.empty() ? nullptr : g_uri_parse(c.base.c_str(), G_URI_FLAGS_NONE, &error);
  // Returning here means the second parse starts with error still null, as GLib requires of an
  // error location.
  if (!c.base.empty() && !base) return g_clear_error(&error), false;
  GUri* uri = base ? g_uri_parse_relative(base, c.input.c_str(), G_URI_FLAGS_NONE, &error)
                   : g_uri_parse(c.input.c_str(), G_URI_FLAGS_NONE, &error);
  g_clear_error(&error);
  if (base) g_uri_unref(base);
  if (!uri) return false;
  g_uri_unref(uri);
  return true;
}

}  // namespace

int main() {
  std::ifstream file(std::string(settings::kSharedDir) + "/testdata/wpt-url/urltestdata.json");
  if (!file) {
    std::cerr << "url_parse: conformance data not found under " << settings::kSharedDir << "\n";
    return 1;
  }
  nlohmann::json data = nlohmann::json::parse(file);
  std::vector<Case> cases;
  for (const auto& item : data) {
    if (!item.is_object() || !item.contains("input")) continue;
    Case c{item["input"].get<std::string>(), item.contains("base") && item["base"].is_string()
                                                 ? item["base"].get<std::string>()
                                                 : ""};
    // GLib takes these strings through c_str() and would stop at an embedded NUL, parsing a
    // shorter text than our parser gets.
    if (c.input.find('\0') != std::string::npos || c.base.find('\0') != std::string::npos) continue;
    bool ours =
        c.base.empty() ? url::parse(c.input).has_value() : url::parse(c.input, c.base).has_value();
    // Inputs that either parser refuses are dropped, so the timing compares successful parses and
    // no error paths.
    if (ours && glib_accepts(c)) cases.push_back(std::move(c));
  }
  const int rounds = 200;
  std::vector<double> ours, floor;
  for (int i = 0; i < 7; ++i) {  // interleaved so that drift hits both sides
    ours.push_back(time_ours(cases, rounds));
    floor.push_back(time_glib(cases, rounds));
  }
  // Turns a run's seconds into nanoseconds per case. With 500 cases, 200 rounds make 100000 parses
  // and the factor is 10000, so 0.05 s becomes 500 ns. A case with a base counts as one parse,
  // although GLib makes two calls for it.
  double per = 1e9 / (static_cast<double>(rounds) * cases.size());
  std::printf("url_parse: %zu inputs accepted by both\n", cases.size());
  // Lower is better here: a ratio under 1 means our parser took less time.
  bench::report("url_parse", bench::median(ours) * per, bench::median(floor) * per, "ns/parse");
  return 0;
}
