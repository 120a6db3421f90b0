// The platform for the sign-in tests: the fixture server with the panel page and scripted
// sign-in replies, the real application, and the sandbox keyring's record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace signin_e2e {

using namespace std::chrono_literals;
using fixtures::Reply;
using fixtures::Request;

// The built-in panel address, which the app opens without arguments.
std::string start_address();
// The panel's next path as the hand-off carries it.
inline const char* kPanelNext = "/app/ambrel?standalone=1&sv=1.0.0.2";

// The fixture server with the panel page (driver "main") on the app host.
std::unique_ptr<fixtures::FixtureServer> start_platform();
// A JSON reply with the given text as its body, unparsed.
Reply raw_json(int status, std::string body);

std::unique_ptr<fixtures::AppProcess> start_app(
    const std::vector<std::pair<std::string, std::string>>& env = {},
    const std::vector<std::string>& args = {}, const std::vector<std::string>& unset_env = {},
    std::optional<std::string> argv0 = std::nullopt);

// The lines the app wrote with the shared sign-in's prefix, prefix removed.
std::vector<std::string> signin_lines(const fixtures::AppProcess& app);

void store_record(const std::string& user_id, const std::string& refresh_token);
// The stored record, none when nothing valid is stored; the test fails on a store error.
std::optional<shared_signin::SharedRecord> stored_record();

// The stored secret's text as it is, valid or not; none when nothing is stored.
std::optional<std::string> stored_text();

// The sign-in directory of this sandbox and its stamp.
std::string signin_directory();
int64_t stamp_now();
bool file_exists(const std::string& path);

// A lock file as another live holder would leave it.
void plant_fresh_lock();

// Waits until check() holds or the time is up.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout);

// Runs code in the page with driver label `driver` and answers the promise's outcome:
// {"ok": value} or {"error": text}.
nlohmann::json invoke(fixtures::FixtureServer& server, const std::string& driver,
                      const std::string& command,
                      const nlohmann::json& args = nlohmann::json::object(),
                      std::chrono::milliseconds timeout = 30s);

}  // namespace signin_e2e
