// Window control and extra windows, read back from the window manager.
#include <thread>

#include "build_settings.h"
#include "tests/e2e/commands/commands_harness.h"
#include "tests/e2e/commands/x11_probe.h"

namespace commands_e2e {
namespace {

class Windows : public CommandsTest {
 protected:
  // Opens an extra window from main on the panel page with driver label `driver`.
  void open_battle(const std::string& label, const std::string& driver, const std::string& title) {
    const Outcome opened = invoke(
        "main", "zelto_open_window",
        {{"url", panel_url("/app/ambrel?driver=" + driver)}, {"label", label}, {"title", title}});
    ASSERT_TRUE(opened.ok) << opened.error();
    ASSERT_TRUE(server_->wait_for_driver(driver, 20s).ok());
  }

  // Polls the window titled TITLE until CHECK holds.
  std::optional<WindowState> wait_window(const std::string& title,
                                         const std::function<bool(const WindowState&)>& check,
                                         std::chrono::milliseconds timeout = 10s,
                                         int line = __builtin_LINE()) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::optional<WindowState> last;
    while (std::chrono::steady_clock::now() < end) {
      last = window_titled(app_->pid(), title);
      if (last && check(*last)) return last;
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "line " << line << ": window " << title
                  << " never reached the state; last seen "
                  << (last ? std::to_string(last->width) + "x" + std::to_string(last->height) +
                                 (last->maximized ? " maximized" : "") +
                                 (last->fullscreen ? " fullscreen" : "") +
                                 (last->framed ? " framed" : " frameless") + " (" +
                                 last->frame_note + ")"
                           : std::string("nothing"));
    for (const WindowState& w : windows_of(app_->pid())) {
      ADD_FAILURE() << "  window '" << w.title << "' " << w.width << "x" << w.height << " at "
                    << w.x << "," << w.y << (w.mapped ? " mapped" : "") << " (" << w.frame_note
                    << ")";
    }
    return last;
  }

  // Has the page in DRIVER close its own window and waits until the window titled TITLE is
  // gone. The page goes with its window, so its answer may never arrive: not waited for.
  bool close_from_page(const std::string& driver, const std::string& title) {
    js(driver,
       "setTimeout(() => window.__SHELL__.core.invoke('zelto_window_ctl', {op: 'close'}), 300);"
       " return null;");
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (window_titled(app_->pid(), title) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    return !window_titled(app_->pid(), title);
  }

  std::size_t window_count() {
    std::size_t count = 0;
    for (const WindowState& w : windows_of(app_->pid())) count += w.mapped && !w.title.empty();
    return count;
  }
};

TEST_F(Windows, EveryOpActsOnTheCallingWindow) {
  start_app(panel_url("/app/ambrel?driver=main"));
  open_battle("zelto-battle-ops", "ops", "Ops");
  auto ctl = [&](const nlohmann::json& args) { return invoke("ops", "zelto_window_ctl", args); };

  // Frameless first, so that the tallest size fits the screen without a title bar.
  ASSERT_TRUE(ctl({{"op", "frameless"}}).ok);
  wait_window("Ops", [](const WindowState& w) { return !w.framed; });
  ASSERT_TRUE(ctl({{"op", "size"}, {"width", 100}, {"height", 10000}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.width == 320 && w.height == 4320; });
  ASSERT_TRUE(ctl({{"op", "size"}, {"width", 100000}, {"height", 1}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.width == 7680 && w.height == 240; });
  ASSERT_TRUE(ctl({{"op", "framed"}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.framed; });

  ASSERT_TRUE(ctl({{"op", "maximize"}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.maximized; });
  ASSERT_TRUE(ctl({{"op", "fullscreen"}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.fullscreen; });
  // "size" with nothing else leaves full screen and maximised state: 1280 x 800, centred.
  ASSERT_TRUE(ctl({{"op", "size"}}).ok);
  auto centred = wait_window("Ops", [](const WindowState& w) {
    return !w.fullscreen && !w.maximized && w.width == 1280 && w.height == 800 &&
           std::abs(w.x + w.width / 2 - w.screen_width / 2) <= 40 &&
           std::abs(w.y + w.height / 2 - w.screen_height / 2) <= 40;
  });
  ASSERT_TRUE(centred);

  // Focus main, then bring the extra window to the front.
  ASSERT_TRUE(invoke("main", "zelto_window_ctl", {{"op", "front"}}).ok);
  wait_window("Ambrel", [](const WindowState& w) { return w.active; });
  ASSERT_TRUE(ctl({{"op", "front"}}).ok);
  auto front = wait_window("Ops", [](const WindowState& w) { return w.active; });
  ASSERT_TRUE(front);
  // Minimised out of sight, "front" brings it back.
  iconify(front->id);
  const auto gone = std::chrono::steady_clock::now() + 10s;
  while (window_titled(app_->pid(), "Ops") && std::chrono::steady_clock::now() < gone) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(window_titled(app_->pid(), "Ops"));
  ASSERT_TRUE(ctl({{"op", "front"}}).ok);
  wait_window("Ops", [](const WindowState& w) { return w.mapped && w.active; });

  for (const char* op : {"Size", " size", "size ", "minimize", ""}) {
    EXPECT_EQ(ctl({{"op", op}}).error(), "zelto_window_ctl: unknown op") << op;
  }
  EXPECT_TRUE(close_from_page("ops", "Ops"));
  EXPECT_TRUE(app_->running());  // the main window is still open
}

TEST_F(Windows, OpenWindowLabelsSizesTitlesAndRefusals) {
  start_app(panel_url("/app/ambrel?driver=main&from=command-line"));
  // Defaults: the "zelto-game" label, 1280 x 800, the platform's name as title.
  ASSERT_TRUE(
      invoke("main", "zelto_open_window", {{"url", panel_url("/app/ambrel?driver=game")}}).ok);
  ASSERT_TRUE(server_->wait_for_driver("game", 20s).ok());
  wait_window(settings::kPlatformNameFa,
              [](const WindowState& w) { return w.width == 1280 && w.height == 800; });
  // The same label again, spelled only with dropped characters: focused, not navigated.
  const std::size_t before = window_count();
  ASSERT_TRUE(invoke("main", "zelto_open_window",
                     {{"url", panel_url("/app/ambrel?driver=game-again")}, {"label", " ..."}})
                  .ok);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(window_count(), before);
  EXPECT_EQ(server_->drivers("game-again").size(), 0u);
  EXPECT_EQ(server_->drivers("game").size(), 1u);

  // Small sizes are held to 480 x 360; an empty title stays empty.
  const std::string long_label = "zelto-battle-" + std::string(47, 'q');  // 60 characters
  ASSERT_TRUE(invoke("main", "zelto_open_window",
                     {{"url", panel_url("/app/ambrel?driver=small")},
                      {"label", long_label},
                      {"width", 200},
                      {"height", 200},
                      {"title", ""}})
                  .ok);
  ASSERT_TRUE(server_->wait_for_driver("small", 20s).ok());
  wait_window("", [](const WindowState& w) { return w.width == 480 && w.height == 360; });
  // Its page sees the built-in address, never the command-line one, and no boot language.
  const nlohmann::json globals = js("small",
                                    "return {panel: window.__QZ_PANEL_URL, "
                                    "lang: typeof window.__QZ_BOOT_LANG};");
  EXPECT_EQ(globals["panel"], builtin_address());
  EXPECT_EQ(globals["lang"], "undefined");
  // No minimum size was set: the window can be made smaller than it opened.
  ASSERT_TRUE(
      invoke("small", "zelto_window_ctl", {{"op", "size"}, {"width", 320}, {"height", 240}}).ok);
  wait_window("", [](const WindowState& w) { return w.width == 320 && w.height == 240; });
  // The label was cut to 48: the cut label finds the same window.
  const std::size_t with_small = window_count();
  ASSERT_TRUE(
      invoke("main", "zelto_open_window",
             {{"url", panel_url("/app/ambrel?driver=cut")}, {"label", long_label.substr(0, 48)}})
          .ok);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(window_count(), with_small);
  EXPECT_EQ(server_->drivers("cut").size(), 0u);

  // "main" names the main window: focused, whatever the address.
  ASSERT_TRUE(invoke("small", "zelto_window_ctl", {{"op", "front"}}).ok);
  ASSERT_TRUE(invoke("main", "zelto_open_window",
                     {{"url", panel_url("/elsewhere?driver=nowhere")}, {"label", "main"}})
                  .ok);
  wait_window("Ambrel", [](const WindowState& w) { return w.active; });
  EXPECT_EQ(server_->drivers("nowhere").size(), 0u);

  const std::string domain = settings::kPlatformDomain;
  const std::pair<std::string, std::string> refused[] = {
      {"https://foreign.example/app/ambrel", "zelto_open_window: foreign host refused"},
      {"http://" + app_host() + "/app/ambrel", "zelto_open_window: foreign host refused"},
      {"https://sub." + domain + "/app/ambrel", "zelto_open_window: foreign host refused"},
      {"https://" + domain + "/", "zelto_open_window: foreign host refused"},
      {"/app/ambrel", "zelto_open_window: bad address"},
      {"not an address", "zelto_open_window: bad address"},
  };
  for (const auto& [address, text] : refused) {
    EXPECT_EQ(invoke("main", "zelto_open_window", {{"url", address}}).error(), text) << address;
  }
  // Another port of the panel host is accepted (nothing listens there; the window opens).
  ASSERT_TRUE(invoke("main", "zelto_open_window",
                     {{"url", "https://" + app_host() + ":8443/x?y=1#z"},
                      {"label", "zelto-battle-port"},
                      {"title", "Port"}})
                  .ok);
  wait_window("Port", [](const WindowState& w) { return w.mapped; });

  // Two opens of one new label at once: one window; a build that lost answers the
  // framework's text.
  const nlohmann::json raced = js("main",
                                  "const open = () => window.__SHELL__.core.invoke("
                                  "'zelto_open_window', {url: location.href.replace("
                                  "'driver=main', 'driver=twin'), label: 'zelto-battle-twin', "
                                  "title: 'Twin'}).then(() => 'ok', (e) => String(e));"
                                  "return await Promise.all([open(), open()]);");
  ASSERT_TRUE(raced.is_array()) << raced.dump();
  for (const auto& answer : raced) {
    EXPECT_TRUE(answer == "ok" ||
                answer == "a window with the label `zelto-battle-twin` already exists")
        << answer;
  }
  EXPECT_TRUE(raced[0] == "ok" || raced[1] == "ok") << raced.dump();
  wait_window("Twin", [](const WindowState& w) { return w.mapped; });
  std::this_thread::sleep_for(1s);
  std::size_t twins = 0;
  for (const WindowState& w : windows_of(app_->pid())) twins += w.mapped && w.title == "Twin";
  EXPECT_EQ(twins, 1u);

  // Closing the main window leaves the extra windows and the process running.
  EXPECT_TRUE(close_from_page("main", "Ambrel"));
  EXPECT_TRUE(app_->running());
  EXPECT_EQ(invoke("small", "zelto_app_ready").error(), "ready: not the application's own page");
}

}  // namespace
}  // namespace commands_e2e
