// The signed-out-elsewhere watcher and the focus trigger in the real app.
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "build_settings.h"
#include "tests/e2e/signin_app/harness.h"
#include "tests/e2e/signin_app/x11_focus.h"

namespace signin_e2e {
namespace {

using Clock = std::chrono::steady_clock;
const char* kElsewhere =
    "signed out elsewhere: clearing this app's cookies and showing the sign-in wall";

// Given on the command line, so that the watcher's address (this one) and the forget-here
// address (the built-in one) differ.
std::string cli_start_address() {
  return start_address() + "&from=cli";
}

size_t count_lines(const fixtures::AppProcess& app, const std::string& line) {
  auto lines = signin_lines(app);
  return std::count(lines.begin(), lines.end(), line);
}

struct Watcher : ::testing::Test {
  std::unique_ptr<fixtures::FixtureServer> server = start_platform();
  std::unique_ptr<fixtures::AppProcess> app;

  void SetUp() override {
    server->route("POST", "/api/auth/logout",
                  [](const Request&) { return fixtures::json_reply({}); });
    server->page(settings::kAppHost, "/battle", fixtures::driver_page("Battle", "", "battle"));
    app = start_app({}, {cli_start_address()});
    ASSERT_TRUE(server->wait_for_driver("main", 20s));
  }
  size_t loads() const { return server->drivers("main").size(); }
  bool reloaded_after(size_t before, std::chrono::milliseconds timeout = 10s) {
    return eventually([&] { return loads() > before; }, timeout);
  }
  // A sign-out made by another process of the platform.
  void sign_out_elsewhere() {
    auto other = start_app({}, {"--zelto-signout"});
    auto status = other->wait_for_exit(20s);
    ASSERT_TRUE(status && status->exited && status->code == 0);
  }
  // A cookie and a stored item in the panel page.
  void store_session() {
    auto stored = server->run_js("main", R"(
      document.cookie = 'sid=1; Max-Age=3600; Secure; Path=/';
      localStorage.setItem('k', 'v');
      return [document.cookie, localStorage.length];
    )");
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(*stored, (nlohmann::json{"sid=1", 1}));
  }
  // The panel page's cookies, stored items and address.
  nlohmann::json session() {
    auto seen =
        server->run_js("main", "return [document.cookie, localStorage.length, location.href];");
    EXPECT_TRUE(seen) << seen.error();
    return seen ? *seen : nlohmann::json();
  }
  // Invokes a command a moment after answering, since it may take the page away.
  void fire(const std::string& driver, const std::string& command,
            const nlohmann::json& args = nlohmann::json::object()) {
    auto fired = server->run_js(driver, "setTimeout(() => window.__SHELL__.core.invoke(" +
                                            nlohmann::json(command).dump() + ", " + args.dump() +
                                            "), 300); return true;");
    ASSERT_TRUE(fired) << fired.error();
  }
};

TEST_F(Watcher, SignOutElsewhereClearsThePanelSession) {
  store_session();
  size_t before = loads();
  sign_out_elsewhere();
  auto signed_out = Clock::now();
  auto line = app->wait_for_stderr_line(kElsewhere, 5s);
  ASSERT_TRUE(line) << line.error();
  EXPECT_LT(Clock::now() - signed_out, 2500ms);
  ASSERT_TRUE(reloaded_after(before));
  EXPECT_EQ(session(), (nlohmann::json{"", 0, cli_start_address()}));

  std::this_thread::sleep_for(3500ms);  // no second reaction to the same stamp
  EXPECT_EQ(count_lines(*app, kElsewhere), 1u);
  EXPECT_EQ(loads(), before + 1);
}

TEST_F(Watcher, OnlyANewerStampCounts) {
  ASSERT_TRUE(shared_signin::make_dirs(signin_directory()));
  const int64_t newer = shared_signin::now_ms() + 60000;
  shared_signin::write_signed_out_at(signin_directory(), newer);
  ASSERT_TRUE(app->wait_for_stderr_line(kElsewhere, 5s));
  ASSERT_TRUE(eventually([&] { return loads() == 2; }, 10s));

  shared_signin::write_signed_out_at(signin_directory(), newer - 1);  // rewritten smaller
  std::this_thread::sleep_for(3500ms);
  ASSERT_EQ(::unlink((signin_directory() + "/signed-out-at").c_str()), 0);
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(count_lines(*app, kElsewhere), 1u);
  EXPECT_EQ(loads(), 2u);
}

TEST_F(Watcher, ForgetHereResetsItselfWhilePlainForgetWakesTheWatcher) {
  store_session();
  size_t before = loads();
  fire("main", "zelto_signin_forget_here");
  ASSERT_TRUE(reloaded_after(before));
  // The built-in address, not the one given on the command line.
  EXPECT_EQ(session(), (nlohmann::json{"", 0, start_address()}));
  std::this_thread::sleep_for(3500ms);
  auto lines = signin_lines(*app);
  EXPECT_EQ(lines, (std::vector<std::string>{"start: own sign-in (no-record)", "forget: no record",
                                             "forget: this app clears its cookies now"}));
  EXPECT_EQ(loads(), before + 1);

  before = loads();
  fire("main", "zelto_signin_forget");
  auto line = app->wait_for_stderr_line(kElsewhere, 5s);
  ASSERT_TRUE(line) << line.error();
  ASSERT_TRUE(reloaded_after(before));
  EXPECT_EQ(server->drivers("main").back().href, cli_start_address());
}

TEST_F(Watcher, EndsWithTheMainWindow) {
  fire("main", "zelto_open_window",
       {{"url", std::string("https://") + settings::kAppHost + "/battle"},
        {"label", "zelto-battle-1"}});
  ASSERT_TRUE(server->wait_for_driver("battle", 20s));
  fire("main", "zelto_window_ctl", {{"op", "close"}});
  ASSERT_TRUE(eventually([&] { return windows_of(app->pid()).size() == 1; }, 10s));
  std::this_thread::sleep_for(2000ms);  // the watcher's next turn finds no main window

  sign_out_elsewhere();
  std::this_thread::sleep_for(4000ms);
  EXPECT_EQ(count_lines(*app, kElsewhere), 0u);
  EXPECT_TRUE(app->running());
  auto alive = server->run_js("battle", "return 1;");
  EXPECT_TRUE(alive) << alive.error();
}

TEST_F(Watcher, FocusGainedReactsAtOnce) {
  fire("main", "zelto_open_window",
       {{"url", std::string("https://") + settings::kAppHost + "/battle"},
        {"label", "zelto-battle-1"},
        {"title", "battle-window"}});
  ASSERT_TRUE(server->wait_for_driver("battle", 20s));
  std::vector<TopWindow> windows;
  ASSERT_TRUE(eventually([&] { return (windows = windows_of(app->pid())).size() == 2; }, 10s));
  unsigned long main_id = 0, battle_id = 0;
  for (const TopWindow& w : windows) (w.title == "battle-window" ? battle_id : main_id) = w.id;
  ASSERT_NE(main_id, 0u);
  ASSERT_NE(battle_id, 0u);

  // The watcher alone would answer a new stamp after 0 to 1.5 s, evenly spread; gaining
  // focus answers at once. Most of five rounds must be quick.
  int quick = 0;
  for (int round = 1; round <= 5; ++round) {
    ASSERT_TRUE(activate(battle_id));
    ASSERT_TRUE(eventually([&] { return active_window() == battle_id; }, 5s));
    std::this_thread::sleep_for(300ms);
    size_t seen = count_lines(*app, kElsewhere);
    shared_signin::write_signed_out_at(signin_directory(), shared_signin::now_ms() + round);
    auto written = Clock::now();
    ASSERT_TRUE(activate(main_id));
    ASSERT_TRUE(eventually([&] { return count_lines(*app, kElsewhere) > seen; }, 5s));
    if (Clock::now() - written < 400ms) ++quick;
  }
  EXPECT_GE(quick, 4);

  // Focus gained with no newer stamp: nothing happens.
  size_t seen = count_lines(*app, kElsewhere);
  ASSERT_TRUE(eventually([&] { return loads() == 6; }, 10s));
  ASSERT_TRUE(activate(battle_id));
  ASSERT_TRUE(eventually([&] { return active_window() == battle_id; }, 5s));
  ASSERT_TRUE(activate(main_id));
  ASSERT_TRUE(eventually([&] { return active_window() == main_id; }, 5s));
  std::this_thread::sleep_for(2000ms);
  EXPECT_EQ(count_lines(*app, kElsewhere), seen);
  EXPECT_EQ(loads(), 6u);
}

}  // namespace
}  // namespace signin_e2e
