// The page's sign-in commands, invoked from the real panel page in the real app.
#include <thread>

#include "build_settings.h"
#include "tests/e2e/signin_app/harness.h"

namespace signin_e2e {
namespace {

// The stored and the minted token differ, so a test can tell whether a record was replaced or left
// alone.
const std::string kStored = "stored-refresh-0123456789";
const std::string kMinted = "minted-refresh-0123456789";
const std::string kTicket = "one-time-ticket-0123456789";

// The two shapes of an answered command. ok(false) is still an answer: the command ran and had
// nothing to do or was switched off.
nlohmann::json ok(nlohmann::json value) {
  return nlohmann::json{{"ok", std::move(value)}};
}
nlohmann::json error(const std::string& text) {
  return nlohmann::json{{"error", text}};
}

// The texts go into the JSON without escaping, so pass only ids and tokens that hold no quotes or
// backslashes.
Reply session_reply(const std::string& user_id, const std::string& refresh_token) {
  return raw_json(200, "{\"user\":{\"id\":\"" + user_id +
                           "\"},\"token\":\"web\",\"refreshToken\":\"" + refresh_token + "\"}");
}

// Runs the app against a local platform server. The app is declared after the server and so is
// destroyed first, while the server it talks to still exists.
struct Commands : ::testing::Test {
  std::unique_ptr<fixtures::FixtureServer> server = start_platform();
  std::unique_ptr<fixtures::AppProcess> app;

  // Sets up the replies for a sign-in that succeeds. A test replaces one by calling set_ticket()
  // or set_session() again, and the failure test calls SetUp() itself to restore both, so it has
  // to stay repeatable.
  void SetUp() override {
    set_ticket(raw_json(200, "{\"ticket\":\"" + kTicket + "\"}"));
    set_session(session_reply("user-9", kMinted));
  }
  void set_ticket(Reply reply) {
    server->route("POST", "/api/sso/ticket", [reply](const Request&) { return reply; });
  }
  void set_session(Reply reply) {
    server->route("POST", "/api/sso/client-session", [reply](const Request&) { return reply; });
  }
  void open(const std::vector<std::pair<std::string, std::string>>& env = {}) {
    app = start_app(env);
    auto page = server->wait_for_driver("main", 20s);
    ASSERT_TRUE(page) << page.error();
    // Forgets the traffic of the start, so that api_calls() reports only what the commands of the
    // test caused.
    server->clear_requests();
  }
  nlohmann::json call(const std::string& command,
                      const nlohmann::json& args = nlohmann::json::object(),
                      const std::string& driver = "main") {
    return invoke(*server, driver, command, args);
  }
  // Paths in the order the server recorded them. Requests for pages and scripts are left out, so
  // tests can compare the whole list.
  std::vector<std::string> api_calls() const {
    std::vector<std::string> paths;
    for (const Request& r : server->requests())
      if (r.path.rfind("/api/", 0) == 0) paths.push_back(r.path);
    return paths;
  }
};

TEST_F(Commands, MintShareStateAndForget) {
  open();
  EXPECT_EQ(call("zelto_signin_state"), ok({{"signed_in", false}}));
  // Minting takes two steps: the page's access token goes out as a bearer header and buys a
  // ticket, then the ticket is exchanged for the session whose refresh token is stored.
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "page-access-token"}}), ok(true));
  auto seen = server->requests();
  ASSERT_EQ(api_calls(), (std::vector<std::string>{"/api/sso/ticket", "/api/sso/client-session"}));
  EXPECT_TRUE(seen[0].header("Authorization") == "Bearer page-access-token");
  EXPECT_TRUE(seen[1].body == "{\"ticket\":\"" + kTicket + "\"}");
  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "user-9");
  // A failed EXPECT_TRUE prints the expression but not the token values, which EXPECT_EQ would
  // print.
  EXPECT_TRUE(record->refresh_token == kMinted);
  EXPECT_EQ(call("zelto_signin_state"), ok({{"signed_in", true}}));

  // Removes the record behind the app's back. The new user id then proves that the record found
  // below was written by the share.
  ASSERT_TRUE(shared_signin::vault_delete(shared_signin::vault_names()));
  server->clear_requests();
  set_session(session_reply("user-10", kMinted));
  // Sharing starts from a finished ticket, so only the second of the two requests is made.
  EXPECT_EQ(call("zelto_signin_share", {{"ticket", " given-ticket"}}), ok(true));
  ASSERT_EQ(api_calls(), std::vector<std::string>{"/api/sso/client-session"});
  EXPECT_TRUE(server->requests()[0].body == "{\"ticket\":\" given-ticket\"}");  // as sent
  record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "user-10");

  // Counted before the command, since the reload may come at any moment after it. Waiting for the
  // reload also makes the next call run in the new page.
  auto loads = server->drivers("main").size();
  EXPECT_EQ(call("zelto_signin_forget"), ok(true));
  EXPECT_FALSE(stored_record());
  // The plain forget's stamp sends this app's own watcher to reload the page.
  ASSERT_TRUE(eventually([&] { return server->drivers("main").size() > loads; }, 10s));
  EXPECT_EQ(call("zelto_signin_state"), ok({{"signed_in", false}}));
  // Forgetting with no record is not an error; the answer only says that nothing was removed.
  EXPECT_EQ(call("zelto_signin_forget"), ok(false));

  // Looks for each line anywhere in the log, so neither their order nor lines in between matter.
  auto lines = signin_lines(*app);
  for (const char* expected : {"mint: shared record written", "adopt: shared record written",
                               "forget: record removed", "forget: no record"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  EXPECT_FALSE(file_exists(signin_directory() + "/device.lock"));
}

TEST_F(Commands, FailuresAnswerTheirWordsAndKeepTheRecord) {
  // One failing command. A reply left empty keeps the good one from SetUp(), so each case breaks a
  // single step.
  struct Case {
    const char* command;
    std::string secret;
    std::optional<Reply> ticket, session;
    std::string word;
    bool contacts_server;
  };
  // Blank secrets are turned down before any request, and the ideographic space U+3000 counts as
  // blank too. "tok\n" is not blank, but a header value cannot hold a newline, and nothing is
  // sent. A ticket of 15 bytes is a bad reply, while the usual one of 26 passes. The id "a.b" and
  // the token "short" arrive in well-formed replies and fail with the word for the store.
  const Case cases[] = {
      {"zelto_signin_mint", " \t ", {}, {}, "bad-token", false},
      {"zelto_signin_share", "\xE3\x80\x80\n", {}, {}, "bad-ticket", false},
      {"zelto_signin_mint", "tok\n", {}, {}, "unavailable", false},
      {"zelto_signin_mint", "tok", raw_json(401, "{}"), {}, "refused", true},
      {"zelto_signin_mint", "tok", raw_json(500, "{}"), {}, "unavailable", true},
      {"zelto_signin_mint",
       "tok",
       raw_json(200, "{\"ticket\":\"fifteen-bytes-x\"}"),
       {},
       "bad-reply",
       true},
      {"zelto_signin_mint", "tok", {}, session_reply("a.b", kMinted), "no-vault", true},
      {"zelto_signin_share", "tk", {}, session_reply("user-9", "short"), "no-vault", true},
      {"zelto_signin_share", "tk", {}, raw_json(403, "{}"), "refused", true},
      {"zelto_signin_share", "tk", {}, raw_json(200, "{\"user\":{\"id\":42}}"), "bad-reply", true},
  };
  // The record exists before the app starts, and every case checks that its token has survived.
  store_record("user-1", kStored);
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.word);
    // Undoes the replies of the previous case before this one sets its own.
    SetUp();
    if (c.ticket) set_ticket(*c.ticket);
    if (c.session) set_session(*c.session);
    server->clear_requests();
    const char* key = std::string(c.command) == "zelto_signin_mint" ? "access" : "ticket";
    EXPECT_EQ(call(c.command, {{key, c.secret}}), error(c.word));
    EXPECT_EQ(api_calls().empty(), !c.contacts_server);
    auto record = stored_record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->refresh_token == kStored);
    // One side has to be a std::string; comparing two char pointers would compare addresses
    // instead of text.
    const std::string job = key == std::string("access") ? "mint: " : "adopt: ";
    // The last log line must belong to this call, so each failure has to log its word.
    EXPECT_EQ(signin_lines(*app).back(), job + c.word);
  }
  EXPECT_FALSE(file_exists(signin_directory() + "/device.lock"));
}

TEST_F(Commands, SecondMintWaitsForTheLockThenIsBusy) {
  Reply slow = raw_json(200, "{\"ticket\":\"" + kTicket + "\"}");
  // The first mint holds the lock for as long as this reply takes. The delay must exceed the 300
  // ms head start plus the second mint's wait of about 3 s; with a shorter one the second would
  // get the lock and succeed.
  slow.delay = 5s;
  set_ticket(slow);
  open();
  // Array elements are evaluated from left to right, so the second mint starts only after the
  // first has been awaited and the two never overlap. Together they take a little over 10 s, well
  // within the 30 s limit.
  auto answers = server->run_js("main", R"(
    const mint = () => window.__SHELL__.core.invoke('zelto_signin_mint', {access: 'tok'})
        .then(v => ({ok: v}), e => ({error: String(e)}));
    const first = mint();
    await new Promise(r => setTimeout(r, 300));
    const state = await window.__SHELL__.core.invoke('zelto_signin_state');
    return [await first, await mint(), state];
  )",
                                30s);
  ASSERT_TRUE(answers) << answers.error();
  EXPECT_EQ((*answers)[0], ok(true));
  EXPECT_EQ((*answers)[2], (nlohmann::json{{"signed_in", false}}));  // at once, while held
  EXPECT_EQ((*answers)[1], ok(true));  // after the first: the lock was free again

  set_ticket(slow);
  // Here the second mint starts while the first is still waiting for its ticket. It gives up
  // before the 5 s are over, and the first still succeeds.
  auto racing = server->run_js("main", R"(
    const mint = () => window.__SHELL__.core.invoke('zelto_signin_mint', {access: 'tok'})
        .then(v => ({ok: v}), e => ({error: String(e)}));
    const first = mint();
    await new Promise(r => setTimeout(r, 300));
    const started = Date.now();
    const second = await mint();
    return [await first, second, Date.now() - started];
  )",
                               30s);
  ASSERT_TRUE(racing) << racing.error();
  EXPECT_EQ((*racing)[0], ok(true));
  EXPECT_EQ((*racing)[1], error("busy"));
  // A lower bound only: it shows that the second mint waited for the lock and did not fail at
  // once.
  EXPECT_GE((*racing)[2].get<int>(), 2900);
}

TEST_F(Commands, OnlyTheOwnPageMaySignIn) {
  server->page("", "/elsewhere", fixtures::driver_page("Elsewhere", "", "elsewhere"));
  server->page(settings::kAppHost, "/battle", fixtures::driver_page("Battle", "", "battle"));
  server->page(settings::kAppHost, "/private", fixtures::driver_page("Private", "", "private"));
  open();
  // The page leaves a second later, so the script can return its answer before the page that runs
  // it is gone. Dumping the address as JSON gives a properly quoted script string.
  auto moved = server->run_js(
      "main",
      "setTimeout(() => { location.href = " +
          nlohmann::json(std::string("https://") + settings::kSecondHost + "/elsewhere").dump() +
          "; }, 1000); return true;");
  ASSERT_TRUE(moved) << moved.error();
  ASSERT_TRUE(server->wait_for_driver("elsewhere", 20s));
  // Arguments first: a missing or mistyped argument gets the framework's text, not "no".
  auto missing = call("zelto_signin_mint", nlohmann::json::object(), "elsewhere");
  ASSERT_TRUE(missing.contains("error"));
  EXPECT_NE(missing["error"].get<std::string>().find("missing required key access"),
            std::string::npos);
  auto number = call("zelto_signin_share", {{"ticket", 5}}, "elsewhere");
  ASSERT_TRUE(number.contains("error"));
  EXPECT_NE(number["error"].get<std::string>().find("invalid args `ticket`"), std::string::npos);
  // With valid arguments the refusal is the plain word, and the empty list below shows that it
  // comes before any request to the server.
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "tok"}}, "elsewhere"), error("no"));
  EXPECT_EQ(call("zelto_signin_share", {{"ticket", "tk"}}, "elsewhere"), error("no"));
  EXPECT_EQ(call("zelto_signin_state", nlohmann::json::object(), "elsewhere"), error("no"));
  EXPECT_TRUE(api_calls().empty());

  // Extra windows are never the own page, even on the panel host.
  const std::string app_origin = std::string("https://") + settings::kAppHost;
  // Opening a window is not tied to the own page: the foreign page may do it, and the command
  // answers with null.
  ASSERT_EQ(call("zelto_open_window",
                 {{"url", app_origin + "/battle"}, {"label", "zelto-battle-1"}}, "elsewhere"),
            ok(nullptr));
  ASSERT_TRUE(server->wait_for_driver("battle", 20s));
  ASSERT_EQ(call("zelto_open_window", {{"url", app_origin + "/private"}, {"label", "private-1"}},
                 "elsewhere"),
            ok(nullptr));
  ASSERT_TRUE(server->wait_for_driver("private", 20s));
  for (const char* command : {"zelto_signin_state", "zelto_signin_forget_here"})
    EXPECT_EQ(call(command, nlohmann::json::object(), "battle"), error("no")) << command;
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "tok"}}, "battle"), error("no"));
  // The plain forget looks at no window.
  store_record("user-1", kStored);
  // Called from an extra window, where the other sign-in commands are refused, and it still
  // removes the record.
  EXPECT_EQ(call("zelto_signin_forget", nlohmann::json::object(), "private"), ok(true));
  EXPECT_FALSE(stored_record());
}

TEST_F(Commands, SwitchOffAnswersWithoutTouchingAnything) {
  server->page(settings::kAppHost, "/battle", fixtures::driver_page("Battle", "", "battle"));
  open({{"ZELTO_SHARED_SIGNIN", "0"}});
  // The own-page check comes before the switch.
  ASSERT_EQ(
      call("zelto_open_window", {{"url", std::string("https://") + settings::kAppHost + "/battle"},
                                 {"label", "zelto-battle-1"}}),
      ok(nullptr));
  ASSERT_TRUE(server->wait_for_driver("battle", 20s));
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "tok"}}, "battle"), error("no"));
  EXPECT_EQ(call("zelto_signin_state", nlohmann::json::object(), "battle"), error("no"));

  // Switched off, the commands answer false from the main page instead of failing, and the state
  // reads as signed out.
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "tok"}}), ok(false));
  EXPECT_EQ(call("zelto_signin_share", {{"ticket", "tk"}}), ok(false));
  EXPECT_EQ(call("zelto_signin_forget"), ok(false));
  EXPECT_EQ(call("zelto_signin_state"), ok({{"signed_in", false}}));
  EXPECT_TRUE(api_calls().empty());
  EXPECT_FALSE(stored_record());
  // Not even the directory is created.
  EXPECT_FALSE(file_exists(signin_directory()));
  EXPECT_EQ(signin_lines(*app), std::vector<std::string>{"start: off"});

  // Taken before the script is started, so the reload cannot be missed. The script delays its call
  // by 300 ms to get its own answer out first.
  auto loads = server->drivers("main").size();
  // The page is navigated away while the answer travels, so only the effects are looked at.
  auto fired =
      server->run_js("main",
                     "setTimeout(() => window.__SHELL__.core.invoke('zelto_signin_forget_here'), "
                     "300); return true;");
  ASSERT_TRUE(fired) << fired.error();
  EXPECT_TRUE(eventually([&] { return server->drivers("main").size() > loads; }, 20s));
  // Even when switched off, forgetting here takes the page back to the start address.
  EXPECT_EQ(server->drivers("main").back().href, start_address());
  EXPECT_EQ(signin_lines(*app),
            (std::vector<std::string>{"start: off", "forget: this app clears its cookies now"}));
  EXPECT_FALSE(file_exists(signin_directory()));

  // No watcher runs: a sign-out elsewhere goes unnoticed.
  loads = server->drivers("main").size();
  // The app has not made the directory, so the test does, and then leaves the stamp that a
  // sign-out in another app would leave.
  ASSERT_TRUE(shared_signin::make_dirs(signin_directory()));
  shared_signin::write_signed_out_at(signin_directory(), shared_signin::now_ms());
  std::this_thread::sleep_for(3500ms);  // two watcher turns
  EXPECT_EQ(signin_lines(*app).size(), 2u);
  EXPECT_EQ(server->drivers("main").size(), loads);
}

TEST_F(Commands, WithoutTheSecretServiceTheStoreWordIsNoVault) {
  // Nothing listens at this bus address, so the secret service cannot be reached.
  open({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_EQ(call("zelto_signin_state"), ok({{"signed_in", false}}));
  // The record is stored last, so both requests have already been made when the store fails.
  EXPECT_EQ(call("zelto_signin_mint", {{"access", "tok"}}), error("no-vault"));
  EXPECT_EQ(api_calls(), (std::vector<std::string>{"/api/sso/ticket", "/api/sso/client-session"}));
  EXPECT_EQ(call("zelto_signin_forget"), error("no-vault"));
  auto loads = server->drivers("main").size();
  // A failed forget-here answers its word and leaves the page as it is.
  EXPECT_EQ(call("zelto_signin_forget_here"), error("no-vault"));
  // The whole log is compared: the state query adds no line, and both ways of forgetting log the
  // same words.
  EXPECT_EQ(signin_lines(*app),
            (std::vector<std::string>{"start: own sign-in (no-vault)", "mint: no-vault",
                                      "forget: no-vault", "forget: no-vault"}));
  // Leaves time for a reload to show up, since its absence cannot be waited for.
  std::this_thread::sleep_for(2000ms);
  EXPECT_EQ(server->drivers("main").size(), loads);
  EXPECT_FALSE(file_exists(signin_directory() + "/device.lock"));
  // A forget that failed must leave no sign-out stamp, because watchers take the stamp as a
  // sign-out and reload their pages.
  EXPECT_FALSE(file_exists(signin_directory() + "/signed-out-at"));
}

}  // namespace
}  // namespace signin_e2e
