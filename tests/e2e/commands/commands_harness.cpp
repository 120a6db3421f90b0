/*
 * Runs JavaScript in the pages of a live app and hands the settled result back to a test. SetUp
 * starts the fixture server and routes a driver page for three hosts; the test then calls
 * start_app, and from there invoke, js and navigate send code through server_->run_js to the page
 * with the given driver label. The invoke variants all end in invoke_at, which turns the page's
 * reply into an Outcome.
 */
#include "tests/e2e/commands/commands_harness.h"

#include <dirent.h>

#include <fstream>

#include "build_settings.h"

namespace commands_e2e {

std::string app_host() {
  return settings::kAppHost;
}

std::string panel_url(const std::string& path_and_query) {
  return "https://" + app_host() + path_and_query;
}

std::string builtin_address() {
  return panel_url("/app/ambrel?standalone=1&sv=1.0.0.2");
}

void CommandsTest::SetUp() {
  ASSERT_TRUE(fixtures::in_sandbox()) << "run inside tests/sandbox/enter";
  auto server = fixtures::FixtureServer::start();
  ASSERT_TRUE(server.ok()) << server.error();
  server_ = std::move(server).value();
  // One page for every path: the label comes from the "driver" query parameter.
  for (const std::string& host : {app_host(), std::string(settings::kSecondHost),
                                  "sub." + std::string(settings::kPlatformDomain)}) {
    server_->route(
        "GET", "/*",
        [](const fixtures::Request& request) {
          return fixtures::html_reply(fixtures::driver_page("Page " + request.path));
        },
        host);
  }
}

void CommandsTest::TearDown() {
  // app_ is still null when SetUp or start_app failed, and TearDown runs even then. The app goes
  // before the server so that its pages don't outlive what they load from.
  if (app_) app_->kill_tree();
  app_.reset();
  server_.reset();
}

void CommandsTest::start_app(const std::string& start_address, fixtures::AppOptions options) {
  // exe and args replace whatever the caller set, while env is appended to, so a caller's other
  // options still take effect.
  options.exe = ZELTO_AMBREL_EXE;
  options.args = {start_address};
  options.env.push_back({"ZELTO_SHARED_SIGNIN", "0"});
  auto app = fixtures::AppProcess::start(options);
  ASSERT_TRUE(app.ok()) << app.error();
  app_ = std::move(app).value();
}

namespace {

// A rejection is caught and returned as ok: false, so a refused command still counts as a
// successful run_js. undefined becomes null because JSON can't carry it. The command is quoted by
// dump(), but args_js is pasted in as an expression.
std::string invoke_code(const std::string& command, const std::string& args_js) {
  return "try { const v = await window.__SHELL__.core.invoke(" + nlohmann::json(command).dump() +
         ", " + args_js +
         "); return {ok: true, value: v === undefined ? null : v}; }"
         " catch (e) { return {ok: false, value: e === undefined ? null : e}; }";
}

}  // namespace

Outcome CommandsTest::invoke(const std::string& label, const std::string& command,
                             const nlohmann::json& args) {
  return invoke_raw(label, command, args.dump());
}

Outcome CommandsTest::invoke_raw(const std::string& label, const std::string& command,
                                 const std::string& args_js) {
  return invoke_at(*server_, label, command, args_js);
}

Outcome CommandsTest::invoke_at(fixtures::FixtureServer& server, const std::string& label,
                                const std::string& command, const std::string& args_js) {
  auto result = server.run_js(label, invoke_code(command, args_js), 20s);
  EXPECT_TRUE(result.ok()) << command << " in " << label << ": "
                           << (result.ok() ? "" : result.error());
  // Reached only when the script itself got no result; the test is already marked failed, and the
  // fixed text keeps it apart from a command's own rejection.
  if (!result.ok()) return {false, "run_js failed"};
  return {result->value("ok", false), result->value("value", nlohmann::json())};
}

nlohmann::json CommandsTest::js(const std::string& label, const std::string& code) {
  auto result = server_->run_js(label, code, 20s);
  EXPECT_TRUE(result.ok()) << label << ": " << (result.ok() ? "" : result.error());
  return result.ok() ? *result : nlohmann::json();
}

void CommandsTest::navigate(const std::string& from, const std::string& address,
                            const std::string& to) {
  // Leave a moment for the job's answer to get out before the page goes.
  auto sent =
      server_->run_js(from,
                      "setTimeout(() => { location.href = " + nlohmann::json(address).dump() +
                          "; }, 300); return null;",
                      20s);
  ASSERT_TRUE(sent.ok()) << sent.error();
  // The first job only schedules the jump, so its success says nothing about the new page; this
  // wait proves the arrival.
  auto arrived = server_->wait_for_driver(to, 20s);
  ASSERT_TRUE(arrived.ok()) << address << ": " << (arrived.ok() ? "" : arrived.error());
}

}  // namespace commands_e2e
