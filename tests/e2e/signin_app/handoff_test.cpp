// The start-up hand-off: the real app, the sandbox keyring and the fixture server.
#include <fstream>
#include <thread>

#include "build_settings.h"
#include "desktop-shell/shared-signin/src/url/url.h"
#include "tests/e2e/signin_app/harness.h"

namespace signin_e2e {
namespace {

// Starts the real application against scripted refresh and ticket replies and judges the outcome
// from outside: by its stderr lines, the requests the server saw, the address the window opened
// and the record left in the keyring. The good path runs from refresh to ticket to session page;
// where a step fails, the app is expected to fall back to its own sign-in on the start address.
// The app acts on all of this at start-up, so records, stamps, locks and routes must be in place
// before it is launched.
const std::string kStored = "stored-refresh-0123456789";
const std::string kRotated = "rotated-refresh-0123456789";
const std::string kWebToken = "web-access-token";
const std::string kTicket = "one-time-ticket-0123456789";

// The lambda keeps its own copy of the reply, so it can answer after the caller's argument is
// gone, and a repeated request gets the same answer.
void route_refresh(fixtures::FixtureServer& server, Reply reply) {
  server.route("POST", "/api/auth/refresh", [reply](const Request&) { return reply; });
}
void route_ticket(fixtures::FixtureServer& server, Reply reply) {
  server.route("POST", "/api/sso/ticket", [reply](const Request&) { return reply; });
}
// The reply feeds two later steps: token becomes the Bearer value of the ticket request, and
// refreshToken replaces the one in the keyring.
Reply good_refresh() {
  return raw_json(200, "{\"token\":\"" + kWebToken + "\",\"refreshToken\":\"" + kRotated + "\"}");
}
Reply good_ticket() {
  return raw_json(200, "{\"ticket\":\"" + kTicket + "\"}");
}

TEST(HandOff, StoredRecordSignsThePanelIn) {
  auto server = start_platform();
  route_refresh(*server, good_refresh());
  route_ticket(*server, good_ticket());
  server->route("GET", "/api/sso/session", [](const Request&) {
    return fixtures::html_reply(fixtures::driver_page("Hand-off", "", "handoff"));
  });
  store_record("user-1", kStored);

  // A start address from the command line: its path and query, not the built-in ones, go on.
  const std::string start = start_address() + "&from=cli";
  auto app = start_app({}, {start});
  auto page = server->wait_for_driver("handoff", 20s);
  ASSERT_TRUE(page) << page.error();
  EXPECT_TRUE(page->href ==
              shared_signin::handoff_url(kTicket, std::string(kPanelNext) + "&from=cli"));
  // Spelled out, so that this check does not lean on handoff_url, which built the expectation
  // above. The next path must travel as one query value: its ? becomes %3F, = becomes %3D and &
  // becomes %26, otherwise from=cli would read as a parameter of the hand-off address itself. A
  // change to kPanelNext must be repeated here.
  EXPECT_TRUE(
      page->href.ends_with("&next=%2Fapp%2Fambrel%3Fstandalone%3D1%26sv%3D1.0.0.2%26from%3Dcli"));
  auto panel_url = server->run_js("handoff", "return window.__QZ_PANEL_URL;");
  ASSERT_TRUE(panel_url) << panel_url.error();
  EXPECT_EQ(*panel_url, start);  // the start address, not the hand-off

  auto seen = server->requests();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].path, "/api/auth/refresh");
  EXPECT_TRUE(seen[0].body == "{\"refreshToken\":\"" + kStored + "\"}");
  EXPECT_FALSE(seen[0].has_header("Authorization"));
  EXPECT_EQ(seen[1].path, "/api/sso/ticket");
  EXPECT_TRUE(seen[1].header("Authorization") == "Bearer " + kWebToken);
  EXPECT_EQ(seen[2].path, "/api/sso/session");

  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->refresh_token == kRotated);
  EXPECT_EQ(record->user_id, "user-1");
  // One line in all, so no fallback was logged as well. The escape is a right arrow in UTF-8.
  EXPECT_EQ(signin_lines(*app),
            std::vector<std::string>{"start: shared session \xE2\x86\x92 ticket hand-off"});
  EXPECT_FALSE(file_exists(signin_directory() + "/device.lock"));
}

// What each failure leaves in the store.
enum class After { untouched, deleted, rotated, none };

// Starts the app against a fresh platform and waits for its start-up line and its window
// on the start address.
std::unique_ptr<fixtures::AppProcess> start_to_own_signin(
    fixtures::FixtureServer& server, const std::string& reason,
    const std::vector<std::pair<std::string, std::string>>& env = {}) {
  // The checks here are EXPECT because a failing ASSERT returns without a value, which a function
  // returning a pointer cannot do. A failed wait therefore does not stop the helper, and panel
  // must be tested before it is read.
  auto app = start_app(env);
  auto line = app->wait_for_stderr_line("[zelto-signin] start: " + reason, 20s);
  EXPECT_TRUE(line) << line.error();
  auto panel = server.wait_for_driver("main", 20s);
  EXPECT_TRUE(panel) << panel.error();
  if (panel) {
    EXPECT_EQ(panel->href, start_address());
  }
  EXPECT_EQ(signin_lines(*app).size(), 1u);
  return app;
}

TEST(HandOff, EveryFailureOpensTheStartAddress) {
  struct Case {
    const char* name;
    bool store;
    Reply refresh, ticket;
    std::string reason;
    After after;
    std::vector<std::pair<std::string, std::string>> env = {};
  };
  // A 401 or 403 from either step deletes the record, while a server error or a malformed reply
  // keeps one. Which token stays depends on the step: after a refresh 500 it is still kStored,
  // after a ticket 503 it is kRotated, since the refresh had already succeeded. The 15-byte token
  // ends in no-vault and leaves the old record alone.
  const Case cases[] = {
      {"nothing stored", false, good_refresh(), good_ticket(), "no-record", After::none},
      {"refresh 401", true, raw_json(401, "{}"), good_ticket(), "refused", After::deleted},
      {"refresh 403", true, raw_json(403, "{}"), good_ticket(), "refused", After::deleted},
      {"refresh 500", true, raw_json(500, "{}"), good_ticket(), "offline", After::untouched},
      {"refresh without refreshToken", true, raw_json(200, "{\"token\":\"t\"}"), good_ticket(),
       "offline", After::untouched},
      {"refresh not JSON", true, raw_json(200, "<html>"), good_ticket(), "offline",
       After::untouched},
      {"refresh token not a string", true,
       raw_json(200, "{\"token\":7,\"refreshToken\":\"" + kRotated + "\"}"), good_ticket(),
       "offline", After::untouched},
      {"refresh reply not an object", true, raw_json(200, "[]"), good_ticket(), "offline",
       After::untouched},
      {"rotated token of 15 bytes", true,
       raw_json(200, "{\"token\":\"t\",\"refreshToken\":\"fifteen-bytes-x\"}"), good_ticket(),
       "no-vault", After::untouched},
      {"ticket 403", true, good_refresh(), raw_json(403, "{}"), "refused", After::deleted},
      {"ticket 503", true, good_refresh(), raw_json(503, "{}"), "offline", After::rotated},
      {"ticket too short", true, good_refresh(), raw_json(200, "{\"ticket\":\"short\"}"), "offline",
       After::rotated},
      {"ticket not JSON", true, good_refresh(), raw_json(200, "<html>"), "offline", After::rotated},
      // The lock file cannot be made where the directory should be.
      {"sign-in directory unusable",
       true,
       good_refresh(),
       good_ticket(),
       "busy",
       After::untouched,
       {{"ZELTO_SIGNIN_DIR", "/dev/null"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one keyring, so a record left by the row before must go first.
    ASSERT_TRUE(shared_signin::vault_delete(shared_signin::vault_names()));
    if (c.store) store_record("user-1", kStored);
    auto before = stored_record();
    auto server = start_platform();
    route_refresh(*server, c.refresh);
    route_ticket(*server, c.ticket);

    auto app = start_to_own_signin(*server, "own sign-in (" + c.reason + ")", c.env);
    // The panel page is a request too, so only paths that begin with /api/ are gathered. rfind
    // from position 0 can match at the start alone, which makes it a prefix test.
    std::vector<std::string> calls;
    for (const Request& r : server->requests())
      if (r.path.rfind("/api/", 0) == 0) calls.push_back(r.path);
    // With no record or no lock the app must not call the sign-in service at all.
    if (!c.store || c.reason == "busy") {
      EXPECT_TRUE(calls.empty());
    }
    for (const std::string& call : calls) EXPECT_NE(call, "/api/sso/session");

    auto record = stored_record();
    switch (c.after) {
      case After::none:
      case After::deleted:
        EXPECT_FALSE(record);
        break;
      case After::untouched:
        ASSERT_TRUE(record);
        ASSERT_TRUE(before);
        EXPECT_TRUE(record->refresh_token == kStored);
        // The time is compared as well, because writing the same token again would still satisfy
        // the token check.
        EXPECT_EQ(record->updated_at, before->updated_at);
        break;
      case After::rotated:
        ASSERT_TRUE(record);
        ASSERT_TRUE(before);
        EXPECT_TRUE(record->refresh_token == kRotated);
        EXPECT_GT(record->updated_at, before->updated_at);
        break;
    }
    EXPECT_FALSE(file_exists(signin_directory() + "/device.lock"));
  }
  // After a refusal the next start finds nothing.
  store_record("user-1", kStored);
  {
    auto server = start_platform();
    route_refresh(*server, raw_json(401, "{}"));
    start_to_own_signin(*server, "own sign-in (refused)");
  }
  auto server = start_platform();
  start_to_own_signin(*server, "own sign-in (no-record)");
}

TEST(HandOff, HeldLockIsBusyAndTheRecordIsNotRead) {
  store_record("user-1", kStored);
  plant_fresh_lock();
  // The stamp is taken as seen before the lock wait, so even a busy start ignores it.
  shared_signin::write_signed_out_at(signin_directory(), shared_signin::now_ms());
  auto server = start_platform();
  // The clock starts before the launch, so start-up and page loading count too; only a lower bound
  // on the lock wait is checked.
  auto started = std::chrono::steady_clock::now();
  auto app = start_to_own_signin(*server, "own sign-in (busy)");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  for (const Request& r : server->requests())
    EXPECT_EQ(r.path.rfind("/api/", 0), std::string::npos);
  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->refresh_token == kStored);
  std::this_thread::sleep_for(3500ms);  // two watcher turns
  EXPECT_EQ(signin_lines(*app).size(), 1u);
  EXPECT_EQ(server->drivers("main").size(), 1u);
}

TEST(HandOff, UnreachablePlatformIsOfflineAndKeepsTheRecord) {
  store_record("user-1", kStored);
  auto app = start_app();  // nothing listens on the platform's port
  // The usual helper does not fit here: it also waits for the panel page, and no server is
  // running.
  auto line = app->wait_for_stderr_line("[zelto-signin] start: own sign-in (offline)", 20s);
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(signin_lines(*app).size(), 1u);
  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->refresh_token == kStored);
}

TEST(HandOff, InvalidStoredTextIsNoRecordAndStays) {
  // Valid JSON with no refresh token in it. It must be treated as absent but not removed; the text
  // is compared through stored_text() because stored_record() would report none either way.
  const std::string planted = "{\"v\":1,\"user_id\":\"user-1\"}";
  ASSERT_TRUE(shared_signin::vault_write(shared_signin::vault_names(), planted));
  auto server = start_platform();
  start_to_own_signin(*server, "own sign-in (no-record)");
  for (const Request& r : server->requests())
    EXPECT_EQ(r.path.rfind("/api/", 0), std::string::npos);
  EXPECT_TRUE(stored_text() == planted);
}

// The test stores nothing, yet the reason must be no-vault: an unreachable keyring is told apart
// from an empty one.
TEST(HandOff, NoSecretServiceIsNoVault) {
  auto server = start_platform();
  start_to_own_signin(*server, "own sign-in (no-vault)",
                      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
}

// Of these forms only 0, with or without blanks around it, turns the sign-in off; an empty value,
// false and 00 leave it on.
TEST(HandOff, SwitchForms) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  // Off first: nothing may have made the sign-in directory yet.
  const Case cases[] = {{"0", false}, {" 0 ", false}, {"0\n", false},  {std::nullopt, true},
                        {"", true},   {"1", true},    {"false", true}, {"00", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? "\"" + *c.value + "\"" : "unset");
    auto server = start_platform();
    std::vector<std::pair<std::string, std::string>> env;
    if (c.value) env.emplace_back("ZELTO_SHARED_SIGNIN", *c.value);
    auto app = start_to_own_signin(*server, c.on ? "own sign-in (no-record)" : "off", env);
    if (!c.on) {
      EXPECT_FALSE(file_exists(signin_directory()));  // nothing touched: not even the directory
    }
  }
}

TEST(HandOff, StampFromBeforeTheStartIsNoSignOut) {
  ASSERT_TRUE(shared_signin::make_dirs(signin_directory()));
  // Must come before the app starts: a newer stamp written while it runs would count as a sign-out
  // elsewhere.
  shared_signin::write_signed_out_at(signin_directory(), shared_signin::now_ms());
  auto server = start_platform();
  auto app = start_to_own_signin(*server, "own sign-in (no-record)");
  std::this_thread::sleep_for(3500ms);  // two watcher turns
  EXPECT_EQ(signin_lines(*app).size(), 1u);
  EXPECT_EQ(server->drivers("main").size(), 1u);
}

}  // namespace
}  // namespace signin_e2e
