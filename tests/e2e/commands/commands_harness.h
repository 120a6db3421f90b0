// One running zelto-ambrel on the fixture server's panel pages, and page-side invokes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace commands_e2e {

using namespace std::chrono_literals;

// What a page's invoke settled with.
struct Outcome {
  bool ok = false;
  nlohmann::json value;  // the resolved value, or the rejection value

  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

std::string app_host();

// The direct children of pid, from every thread of it.
using fixtures::child_pids;
std::string panel_url(const std::string& path_and_query);  // https://<app host><path>
std::string builtin_address();

// Serves driver pages: every path of the panel host, the second host and a sub-domain; the
// driver label is the page's "driver" query parameter.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the app on start_address (its driver label must be given by ?driver=).
  void start_app(const std::string& start_address, fixtures::AppOptions options = {});

  // Runs core.invoke(command, args) in the page with that driver label.
  Outcome invoke(const std::string& label, const std::string& command,
                 const nlohmann::json& args = nlohmann::json::object());
  // The same with a raw JavaScript argument expression (e.g. "new Uint8Array([1])").
  Outcome invoke_raw(const std::string& label, const std::string& command,
                     const std::string& args_js);
  // The same in a page that polls SERVER (a second fixture server on another port).
  Outcome invoke_at(fixtures::FixtureServer& server, const std::string& label,
                    const std::string& command, const std::string& args_js = "{}");
  nlohmann::json js(const std::string& label, const std::string& code);
  // Sends the page FROM to ADDRESS and waits for the driver labelled TO there.
  void navigate(const std::string& from, const std::string& address, const std::string& to);

  std::unique_ptr<fixtures::FixtureServer> server_;
  std::unique_ptr<fixtures::AppProcess> app_;
};

}  // namespace commands_e2e
