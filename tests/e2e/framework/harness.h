// Shared set-up of the framework's end-to-end tests: the fixture server with test pages and
// the test program opened on one of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace framework_e2e {

inline constexpr const char* kHost = "app.zelto.example";

struct Session {
  std::unique_ptr<fixtures::FixtureServer> server;
  std::unique_ptr<fixtures::AppProcess> app;

  // Runs code in the page of driver LABEL, with `invoke` and `settle` (a promise to {ok} or
  // {err}) at hand; fails the test on an error.
  nlohmann::json js(const std::string& label, const std::string& code,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    static const std::string prelude =
        "const invoke = window.__SHELL__ && window.__SHELL__.core.invoke;\n"
        "const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));\n";
    auto result = server->run_js(label, prelude + code, timeout);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? *result : nlohmann::json();
  }
};

// Serves /t/<name> pages for driver labels and starts the app on /t/main.
inline std::unique_ptr<Session> open_session(const std::string& main_body = "") {
  auto session = std::make_unique<Session>();
  auto server = fixtures::FixtureServer::start();
  EXPECT_TRUE(server.ok()) << (server.ok() ? "" : server.error());
  if (!server.ok()) return nullptr;
  session->server = std::move(server).value();
  session->server->page(kHost, "/t/main", fixtures::driver_page("main", main_body, "main"));
  for (const char* label : {"second", "third"}) {
    session->server->page(kHost, std::string("/t/") + label,
                          fixtures::driver_page(label, "", label));
  }
  fixtures::AppOptions options;
  options.exe = FRAMEWORK_TEST_APP;
  options.args = {session->server->url(kHost, "/t/main")};
  auto app = fixtures::AppProcess::start(options);
  EXPECT_TRUE(app.ok()) << (app.ok() ? "" : app.error());
  if (!app.ok()) return nullptr;
  session->app = std::move(app).value();
  auto driver = session->server->wait_for_driver("main", std::chrono::seconds(30));
  EXPECT_TRUE(driver.ok()) << (driver.ok() ? "" : driver.error()) << "\n"
                           << session->app->stderr_text();
  if (!driver.ok()) return nullptr;
  return session;
}

}  // namespace framework_e2e
