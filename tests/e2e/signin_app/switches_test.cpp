// The command-line sign-in switches of the real executable.
#include "tests/e2e/signin_app/harness.h"

namespace signin_e2e {
namespace {

// Runs the executable with its sign-in switches until it exits and compares both output streams,
// the exit code and what is left in the keyring and the sign-in directory. The state switch only
// reads; the sign-out switch leaves a stamp and, when there is a record, removes it and calls
// logout. The fixture server runs alongside to show, by the requests it did or did not get,
// whether the app went to the network.
const std::string kStored = "stored-refresh-0123456789";

struct Outcome {
  std::string out, err;
  int status = -1;
};

Outcome run(const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env = {},
            std::optional<std::string> argv0 = std::nullopt) {
  auto app = start_app(env, args, {}, std::move(argv0));
  auto status = app->wait_for_exit(20s);
  // A run that is still going after 20 s or was ended by a signal fails here, so run() suits only
  // arguments that make the app exit.
  EXPECT_TRUE(status && status->exited) << (status ? fixtures::describe(*status) : "still running");
  return Outcome{app->stdout_text(), app->stderr_text(), status ? status->code : -1};
}

TEST(Switches, StateReportsTheRecord) {
  auto server = start_platform();
  const std::string out = "shared sign-in: signed out\n";
  EXPECT_EQ(run({"--zelto-signin-state"}).out, out);
  // A keyring that cannot be reached reads as signed out with status 0, while --zelto-signout
  // reports it as no-vault with status 2.
  Outcome no_bus =
      run({"--zelto-signin-state"}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_EQ(no_bus.out, out);
  EXPECT_EQ(no_bus.err, "");
  EXPECT_EQ(no_bus.status, 0);

  store_record("user-1", kStored);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> argv0;
    std::vector<std::pair<std::string, std::string>> env;
  };
  // The switch also counts after another argument or as the program name, and
  // ZELTO_SHARED_SIGNIN=0 does not disable it.
  const Case cases[] = {
      {"argument", {"--zelto-signin-state"}, {}, {}},
      {"after another argument", {"https://elsewhere.example/", "--zelto-signin-state"}, {}, {}},
      {"both switches", {"--zelto-signout", "--zelto-signin-state"}, {}, {}},
      {"program name", {}, "--zelto-signin-state", {}},
      {"switch off", {"--zelto-signin-state"}, {}, {{"ZELTO_SHARED_SIGNIN", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run(c.args, c.env, c.argv0);
    EXPECT_EQ(o.out, "shared sign-in: signed in\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
  }
  // Both switches: only the state was asked for; nothing was signed out.
  EXPECT_TRUE(stored_record());
  EXPECT_FALSE(file_exists(signin_directory() + "/signed-out-at"));
  EXPECT_TRUE(server->requests().empty());  // no call, no window
  // Names must match exactly: no value, no other case, no missing letter. These starts open
  // windows, so they come after the check for no requests.
  for (const char* bad :
       {"--zelto-signin-state=1", "--ZELTO-SIGNIN-STATE", "--zelto-signin-stat"}) {
    // Not a switch: the app starts as usual, so stop it once its window is up.
    auto app = start_app({}, {bad});
    EXPECT_TRUE(app->wait_for_stderr_line("[zelto-signin] start:", 20s)) << bad;
  }
}

TEST(Switches, SignOut) {
  auto server = start_platform();
  server->route("POST", "/api/auth/logout",
                [](const Request&) { return fixtures::json_reply({}); });

  Outcome none = run({"--zelto-signout"});
  EXPECT_EQ(none.out, "shared sign-in: signed out (no record)\n");
  EXPECT_EQ(none.err, "");
  EXPECT_EQ(none.status, 0);
  // A sign-out writes its stamp even without a record; this one is kept to compare with the next.
  int64_t first = stamp_now();
  EXPECT_GT(first, 0);
  EXPECT_TRUE(server->requests().empty());

  store_record("user-1", kStored);
  Outcome removed = run({"--zelto-signout"}, {{"ZELTO_SHARED_SIGNIN", "0"}}, "--zelto-signout");
  EXPECT_EQ(removed.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(removed.err, "");
  EXPECT_EQ(removed.status, 0);
  EXPECT_FALSE(stored_record());
  // Must grow, as a running app reacts only to a newer stamp.
  EXPECT_GT(stamp_now(), first);
  auto seen = server->requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].body == "{\"everywhere\":true,\"refreshToken\":\"" + kStored + "\"}");
}

TEST(Switches, SignOutFailures) {
  auto server = start_platform();
  Outcome no_bus =
      run({"--zelto-signout"}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_EQ(no_bus.out, "");
  EXPECT_EQ(no_bus.err, "shared sign-in: sign-out failed (no-vault)\n");
  EXPECT_EQ(no_bus.status, 2);
  // No stamp after a failed sign-out, or running apps would clear their sessions although nothing
  // was signed out.
  EXPECT_FALSE(file_exists(signin_directory() + "/signed-out-at"));

  store_record("user-1", kStored);
  plant_fresh_lock();
  auto started = std::chrono::steady_clock::now();
  Outcome busy = run({"--zelto-signout"});
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(busy.out, "");
  EXPECT_EQ(busy.err, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_EQ(busy.status, 2);
  EXPECT_TRUE(stored_record());
  EXPECT_FALSE(file_exists(signin_directory() + "/signed-out-at"));
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace signin_e2e
