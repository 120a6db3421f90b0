// What the main window and bridge tests share about the panel's pages: its addresses, the
// fixture driver with report(channel, value), and the values a page reported.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "build_settings.h"
#include "tests/fixtures/fixture_server.h"

namespace e2e {

inline std::string panel_origin() {
  return std::string("https://") + settings::kAppHost;
}

inline std::string start_address() {
  return panel_origin() + "/app/ambrel?standalone=1&sv=1.0.0.2";
}

// The fixture driver, and report(channel, value) on top of it.
inline constexpr const char* kDriver =
    "<script src=\"/__driver.js\"></script>"
    "<script>var report = (channel, value) => __driver.push(channel, value);</script>";

// The first value the page reported on CHANNEL.
inline std::optional<nlohmann::json> pushed(
    const fixtures::FixtureServer& server, const std::string& channel,
    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto got = server.wait_for_pushes(channel, 1, timeout);
  if (!got) return std::nullopt;
  return got->front().value;
}

}  // namespace e2e
