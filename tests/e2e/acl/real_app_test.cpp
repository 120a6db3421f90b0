// The application itself: its pages' version call, the refusal in an unlisted window, and
// the default icon on every window.
#include <gtest/gtest.h>

#include <thread>

#include "build_settings.h"
#include "tests/e2e/acl/harness.h"

namespace manifest {
// 32 x 32 pixels of 4 bytes each make the 4096, in the RGBA order that window_icons() produces.
extern const uint8_t kDefaultWindowIcon[4096];
}

namespace acl_e2e {
namespace {

const std::string kHost = settings::kAppHost;

std::string panel(const std::string& driver) {
  return "https://" + kHost + "/app/ambrel?standalone=1&sv=1.0.0.2&driver=" + driver;
}

// The steps build on each other: the main page opens the other two windows, and the refusal, the
// admitted call and the final count of three icons depend on them.
TEST(RealApp, VersionCallRefusalAndDefaultIconOnEveryWindow) {
  auto server = fixtures::FixtureServer::start();
  ASSERT_TRUE(server.ok()) << server.error();
  (*server)->route("GET", "/app/ambrel*", [](const fixtures::Request&) {
    return fixtures::html_reply(fixtures::driver_page("Panel"));
  });
  fixtures::AppOptions options;
  options.exe = ZELTO_AMBREL_EXE;
  options.args = {panel("main")};
  options.env = {{"ZELTO_SHARED_SIGNIN", "0"}};
  auto app = fixtures::AppProcess::start(options);
  ASSERT_TRUE(app.ok()) << app.error();

  auto invoke = [&](const std::string& driver, const std::string& command,
                    const nlohmann::json& args) {
    // Dumping the command gives a quoted script literal, and args becomes an object literal. The
    // catch turns a refused invoke into {ok: false, error}, so the outer ok() does not tell
    // whether the command was admitted; the inner ok or value has to be checked separately.
    return (*server)->run_js(driver,
                             "try { return {ok: true, value: await "
                             "window.__SHELL__.core.invoke(" +
                                 nlohmann::json(command).dump() + ", " + args.dump() +
                                 ")}; } catch (e) { return {ok: false, error: String(e)}; }",
                             30s);
  };
  auto version = invoke("main", "plugin:app|version", nlohmann::json::object());
  ASSERT_TRUE(version.ok()) << version.error() << "\n" << (*app)->stderr_text();
  EXPECT_EQ(*version, nlohmann::json({{"ok", true}, {"value", "1.0.0"}}));
  // The plain object prototype is left as the page found it: not frozen, open to additions.
  auto prototype = (*server)->run_js("main",
                                     "Object.prototype.__added = 1;"
                                     "const seen = ({}).__added; delete Object.prototype.__added;"
                                     "return {frozen: Object.isFrozen(Object.prototype), seen};",
                                     30s);
  ASSERT_TRUE(prototype.ok()) << prototype.error();
  // On a frozen prototype the addition would not take, and seen could not be 1.
  EXPECT_EQ(*prototype, nlohmann::json({{"frozen", false}, {"seen", 1}}));

  // An extra window without a usable label, and one the capability lists.
  for (const auto& [label, driver] :
       {std::pair<std::string, std::string>{"", "game"}, {"zelto-battle-icon", "battle"}}) {
    nlohmann::json args = {{"url", panel(driver)}, {"title", driver}};
    // The first pass sends no label at all rather than an empty one.
    if (!label.empty()) args["label"] = label;
    auto opened = invoke("main", "zelto_open_window", args);
    ASSERT_TRUE(opened.ok()) << opened.error();
    ASSERT_TRUE((*opened)["ok"].get<bool>()) << opened->dump();
    // The calls that follow run inside the new page, so its driver must have reported in first; an
    // accepted open command alone does not show that.
    ASSERT_TRUE((*server)->wait_for_driver(driver, 30s).ok()) << driver;
  }
  auto refused = invoke("game", "tts_speak", {{"text", "hi"}});
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_EQ(*refused,
            nlohmann::json({{"ok", false}, {"error", "Command tts_speak not allowed by ACL"}}));
  auto admitted = invoke("battle", "plugin:app|version", nlohmann::json::object());
  ASSERT_TRUE(admitted.ok()) << admitted.error();
  EXPECT_EQ((*admitted)["value"], "1.0.0");

  const std::vector<uint8_t> expected(manifest::kDefaultWindowIcon,
                                      manifest::kDefaultWindowIcon + 4096);
  std::vector<WindowIcon> icons;
  // A window may be mapped and titled late, and window_icons() skips those that are not ready.
  // Polling stops at three (main, game, battle) or after 100 pauses of 100 ms, about 10 s.
  for (int i = 0; i < 100 && icons.size() < 3; ++i) {
    icons = window_icons((*app)->pid());
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(icons.size(), 3u);
  for (const WindowIcon& icon : icons) {
    SCOPED_TRACE(icon.title);
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // Guards the indexing below, which walks both buffers in step.
    ASSERT_EQ(icon.rgba.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); i += 4) {
      // Colour under a fully transparent pixel carries no meaning; alpha must agree.
      const bool clear = expected[i + 3] == 0;
      // A clear pixel starts at c = 3 and compares alpha alone. Expected 0,0,0,0 against 9,9,9,0
      // adds nothing, while 10,20,30,255 against 10,20,31,255 adds 1.
      for (size_t c = clear ? 3 : 0; c < 4; ++c) differing += icon.rgba[i + c] != expected[i + c];
    }
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace acl_e2e
