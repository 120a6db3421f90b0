// The demo panel that `make run` opens, driven through its buttons: in the real app every
// button shows the command's answer, and outside it every button shows why it cannot work.
#include "tests/fixtures/demo/demo_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace {

using namespace std::chrono_literals;
using fixtures::ArgList;
using fixtures::read_file;
using nlohmann::json;

// Clicks a button and answers the status line's [kind, text] once the call has settled.
std::string click(const std::string& id) {
  // The status is first read straight after the click, so the panel must set 'busy' within the
  // click handler; otherwise the text of an earlier call would be returned. The loop waits at most
  // 600 times 25 ms, or 15 seconds. That is below the 30 seconds status_after allows, so a stuck
  // button comes back as 'still busy' and not as a driver timeout. The id goes into the script
  // unescaped and must not contain a single quote.
  return "const s = document.getElementById('status');"
         "document.getElementById('" +
         id +
         "').click();"
         "for (let i = 0; i < 600; i++) {"
         "  if (s.className !== 'busy') return [s.className, s.textContent];"
         "  await new Promise(r => setTimeout(r, 25));"
         "}"
         "return ['still busy', s.textContent];";
}

// Serves the demo panel and its package from the fixture server, opens it in a chosen program and
// reads the status line after a click. A test calls open_with first, since status_after needs a
// loaded page to talk to.
class DemoPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = fixtures::FixtureServer::start();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use server
    // without a check.
    ASSERT_TRUE(started.ok()) << started.error();
    server = std::move(started.value());
    deb = read_file(ZELTO_DEMO_DEB);
    ASSERT_FALSE(deb.empty()) << ZELTO_DEMO_DEB;
    fixtures::add_demo_panel(*server, deb, [](const std::string&) {});
  }

  void open_with(const std::string& exe) {
    fixtures::AppOptions options;
    options.exe = exe;
    options.args = {fixtures::demo_panel_url(*server)};
    auto started = fixtures::AppProcess::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    app = std::move(started.value());
    // The page reports itself once loaded. Waiting for that request means the buttons are there
    // before the first click.
    auto loaded = server->wait_for_request("POST", "/app/ambrel/loaded", 30s);
    ASSERT_TRUE(loaded.ok()) << loaded.error() << "\n" << app->stderr_text();
  }

  json status_after(const std::string& button) {
    auto result = server->run_js("demo", click(button), 30s);
    EXPECT_TRUE(result.ok()) << button << ": " << result.error();
    // A null value equals none of the expected pairs, so the caller's comparison fails too and
    // prints the button.
    return result.ok() ? *result : json();
  }

  std::unique_ptr<fixtures::FixtureServer> server;
  // Declared after server and so destroyed before it: the app is gone before the server it talks
  // to.
  std::unique_ptr<fixtures::AppProcess> app;
  std::string deb;
};

TEST_F(DemoPanel, ButtonsShowTheAppsAnswers) {
  open_with(ZELTO_AMBREL_EXE);
  const std::pair<const char*, const char*> cases[] = {
      {"tts-available", "tts_available answered true"},
      {"tts-fa", "tts_speak answered null"},
      {"tts-en", "tts_speak answered null"},
      {"tts-stop", "tts_stop answered null"},
      {"win-size", "zelto_window_ctl answered null"},
      {"win-front", "zelto_window_ctl answered null"},
      {"open-window", "zelto_open_window answered null"},
  };
  for (const auto& [button, expected] : cases)
    EXPECT_EQ(status_after(button), (json{"ok", expected})) << button << "\n" << app->stderr_text();

  auto spoken = fixtures::spd_say_calls();
  ASSERT_TRUE(spoken.ok()) << spoken.error();
  // The speaking spd-say is not waited for, so only the set of starts is certain.
  std::vector<ArgList> expected_speech = {
      {"-C"}, {"-r", "0", "-l", "fa", "--", "سلام! این یک آزمایش گفتار است."},
      {"-C"}, {"-r", "0", "-l", "en", "--", "Hello! This is a speech test."},
      {"-C"},
  };
  // Sorting both lists ignores the order of the starts but keeps repeats. The two speak buttons
  // account for a -C and a text each and tts-stop for the third -C, five starts in all; a set
  // would not notice a missing -C.
  std::sort(spoken->begin(), spoken->end());
  std::sort(expected_speech.begin(), expected_speech.end());
  EXPECT_EQ(*spoken, expected_speech);

  // The label 'battle' belongs to the page the open-window button brought up, so an answer shows
  // that the window exists and runs its page.
  auto battle = server->run_js("battle", "return document.getElementById('where').textContent;");
  ASSERT_TRUE(battle.ok()) << battle.error();
  EXPECT_EQ(*battle, "— window zelto-battle-demo");
}

TEST_F(DemoPanel, UpdateButtonsDownloadThePackageAndStartTheInstaller) {
  open_with(ZELTO_AMBREL_EXE);
  // The update is expected below the sandbox's TMPDIR, which has to be set for this line to work.
  std::string path =
      std::string(std::getenv("TMPDIR")) + "/zelto-update/zelto-ambrel-demo-update_0.0.1_all.deb";
  std::string size = std::to_string(deb.size());
  EXPECT_EQ(status_after("update-download"),
            (json{"ok", "Downloaded " + size + " bytes to " + path + ". Install when ready."}));
  auto progress =
      server->run_js("demo", "return document.getElementById('progress-text').textContent;");
  ASSERT_TRUE(progress.ok()) << progress.error();
  // The last progress shown must be the complete one; a package of 1200 bytes would give "1200 of
  // 1200 bytes (100%)".
  EXPECT_EQ(*progress, size + " of " + size + " bytes (100%)");
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary packages.
  EXPECT_TRUE(read_file(path) == deb) << "the downloaded file differs from the package";

  // Depends on the download above: the answer names the file which that step saved.
  EXPECT_EQ(status_after("update-install"), (json{"ok", "zelto_update_install answered " + path}));
  auto opened = fixtures::wait_for_recorded(std::getenv("ZELTO_XDG_LOG"), 1);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // Exactly one call, with the path as its single argument.
  EXPECT_EQ(*opened, (std::vector<ArgList>{{path}}));
  // The app is expected to end by itself once the installer is started, so no further button can
  // be clicked in this test.
  auto status = app->wait_for_exit(10s);
  ASSERT_TRUE(status) << "the app did not end after starting the installer";
  EXPECT_EQ(describe(*status), "exit 0");
}

TEST_F(DemoPanel, OutsideTheAppEveryButtonSaysWhy) {
  // The same panel in a plain browser, where the page has no window.__SHELL__ object.
  open_with(SMOKE_BROWSER);
  const std::string why =
      "window.__SHELL__ is not available: this page is not inside the desktop app";
  for (const auto& [button, command] :
       {std::pair{"tts-available", "tts_available"}, std::pair{"win-maximize", "zelto_window_ctl"},
        std::pair{"open-instance", "zelto_open_app_window"},
        std::pair{"update-download", "zelto_update_begin"}}) {
    // The message starts with the command, not the button: win-maximize reports "zelto_window_ctl
    // failed: " and then the reason.
    EXPECT_EQ(status_after(button), (json{"error", std::string(command) + " failed: " + why}))
        << button;
  }
}

}  // namespace
