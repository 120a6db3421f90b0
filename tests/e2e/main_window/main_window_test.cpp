// The real executable in the sandbox: its one main window, the page globals of its init
// script, and the media and permission policy of its web view.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/e2e/main_window/harness.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The first script of the page records what the init script left before anything else ran.
const char* const kEarly = R"html(<script>
  var early = {
    panel: typeof window.__QZ_PANEL_URL === "string" ? window.__QZ_PANEL_URL : null,
    lang: typeof window.__QZ_BOOT_LANG === "string" ? window.__QZ_BOOT_LANG : null,
    invoke: typeof (window.__SHELL__ && window.__SHELL__.core && window.__SHELL__.core.invoke),
    desktop: window.__ZELTO_DESKTOP__ === true,
    guard: typeof window.__qzScopeTarget
  };
</script>)html";

std::string panel_page() {
  return std::string("<!doctype html><html><head>") + kEarly + e2e::page_prelude() + R"html(
<script>
  report(window === top ? "early" : "frame", early);
  var size = () => report("size", {width: innerWidth, height: innerHeight});
  addEventListener("resize", size);
  size();
  if (window === top) {
    window.__SHELL__.window.get_all_windows().then(
        (labels) => report("labels", labels), (e) => report("labels", {error: String(e)}));
  }
</script></head><body><iframe src="/app/ambrel/frame"></iframe></body></html>)html";
}

std::string start_address() {
  return e2e::panel_origin() + "/app/ambrel?standalone=1&sv=1.0.0.2";
}

struct Platform {
  e2e::PlatformServer server;
  Platform() {
    server.page("/app/ambrel", panel_page());
    server.page("/app/ambrel/frame", std::string("<!doctype html>") + kEarly + e2e::page_prelude() +
                                         "<script>report('frame', early);</script>");
  }
};

TEST(MainWindow, OpensOneMaximizedWindowLabelledMainThatRestoresTo1280x800) {
  Platform platform;
  e2e::AppProcess app({start_address()}, {{"ZELTO_SHARED_SIGNIN", "0"}});
  ASSERT_TRUE(platform.server.wait_report("early"))
      << platform.server.requests("/app/ambrel").size() << " panel loads; " << app.stderr_text();

  const auto windows = e2e::client_windows(app.pid());
  ASSERT_EQ(windows.size(), 1u);
  const e2e::X11Window& main = windows[0];
  EXPECT_TRUE(main.maximized);
  EXPECT_EQ(main.min_width, 480);
  EXPECT_EQ(main.min_height, 360);
  EXPECT_EQ(platform.server.wait_report("labels"), json::array({"main"}));

  e2e::request_unmaximize(main.id);
  const json restored = {{"width", 1280}, {"height", 800}};
  EXPECT_TRUE(platform.server.wait_report("size", 10s, [&](const json& v) {
    return v == restored;
  })) << json(platform.server.reports("size")).dump();
  ASSERT_TRUE(e2e::eventually([&] {
    auto now = e2e::query_window(main.id);
    return now && !now->maximized && now->width == 1280 && now->height == 800;
  }));

  e2e::request_resize(main.id, 100, 100);
  const json smallest = {{"width", 480}, {"height", 360}};
  EXPECT_TRUE(platform.server.wait_report("size", 10s, [&](const json& v) {
    return v == smallest;
  })) << json(platform.server.reports("size")).dump();
  const auto after = e2e::query_window(main.id);
  ASSERT_TRUE(after);
  EXPECT_GE(after->width, 480);
  EXPECT_GE(after->height, 360);
  for (const auto& seen : platform.server.reports("size")) {
    EXPECT_GE(seen["width"].get<int>(), 480) << seen.dump();
    EXPECT_GE(seen["height"].get<int>(), 360) << seen.dump();
  }
}

TEST(MainWindow, TitleFollowsTheLocale) {
  const std::string persian = settings::kDisplayNameFa;
  struct Case {
    std::map<std::string, std::string> env;
    std::string title;
  };
  const std::vector<Case> cases = {
      {{{"LANG", "fa_IR.UTF-8"}}, persian},
      {{{"LANG", "fa_IR.UTF-8"}, {"LANGUAGE", "en:fa"}}, "Ambrel"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fa"}}, persian},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fa"}}, "Ambrel"},
  };
  Platform platform;
  for (const auto& c : cases) {
    auto env = c.env;
    env["ZELTO_SHARED_SIGNIN"] = "0";
    e2e::AppProcess app({start_address()}, env, {"LC_ALL", "LC_MESSAGES", "LANGUAGE"});
    const auto windows = e2e::client_windows(app.pid());
    ASSERT_EQ(windows.size(), 1u) << app.stderr_text();
    std::string title;
    e2e::eventually([&] {
      auto now = e2e::query_window(windows[0].id);
      title = now ? now->title : "";
      return title == c.title;
    });
    EXPECT_EQ(title, c.title) << json(c.env).dump();
  }
}

TEST(MainWindow, InitScriptGlobalsAreSetBeforeThePageInTheTopFrameOnly) {
  // Kept exactly as typed: a quote, a backslash and Persian letters pass the literal intact.
  const std::string typed =
      e2e::panel_origin() + "/app/ambrel?q=\"a\\b\"&name=\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
  struct Case {
    std::map<std::string, std::string> env;
    std::string lang;
  };
  const std::vector<Case> cases = {
      {{{"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LANG", "English"}}, ""},
  };
  for (const auto& c : cases) {
    Platform platform;
    auto env = c.env;
    env["ZELTO_SHARED_SIGNIN"] = "0";
    e2e::AppProcess app({typed}, env, {"LC_ALL", "LC_MESSAGES", "LANGUAGE"});
    const auto early = platform.server.wait_report("early");
    ASSERT_TRUE(early) << app.stderr_text();
    EXPECT_EQ(*early, json({{"panel", typed},
                            {"lang", c.lang},
                            {"invoke", "function"},
                            {"desktop", true},
                            {"guard", "function"}}));
    const auto frame = platform.server.wait_report("frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, json({{"panel", nullptr},
                            {"lang", nullptr},
                            {"invoke", "undefined"},
                            {"desktop", false},
                            {"guard", "undefined"}}));
  }
}

// Geolocation has no provider in the sandbox: an allowed request ends in "unavailable" or a
// timeout, a denied one in PERMISSION_DENIED.
const char* const kPolicyPage = R"html(<script>
  (async () => {
    const geo = await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
        () => resolve("allowed"),
        (e) => resolve(e.code === e.PERMISSION_DENIED ? "denied" : "allowed"), {timeout: 2000}));
    const notifications = await Notification.requestPermission();
    const mediaDevices = !!(navigator.mediaDevices && navigator.mediaDevices.getUserMedia);
    report("policy", {host: location.host, geo, notifications, mediaDevices});
  })();
</script>)html";

TEST(MainWindow, PanelHostPagesGetLocationAndOthersNothing) {
  Platform platform;
  platform.server.page("/app/ambrel",
                       std::string("<!doctype html>") + e2e::page_prelude() + kPolicyPage);
  // A scheme in capitals and leading white space: still the panel, judged by the parsed URL.
  std::string typed = start_address();
  for (size_t i = 0; i < 5; ++i) typed[i] = static_cast<char>(std::toupper(typed[i]));
  e2e::AppProcess app({"  " + typed}, {{"ZELTO_SHARED_SIGNIN", "0"}});
  const auto panel = platform.server.wait_report("policy");
  ASSERT_TRUE(panel) << app.stderr_text();
  EXPECT_EQ(*panel, json({{"host", settings::kAppHost},
                          {"geo", "allowed"},
                          {"notifications", "denied"},
                          {"mediaDevices", true}}));
}

TEST(MainWindow, AnotherHostInTheMainWindowIsDenied) {
  Platform platform;
  const std::string policy = std::string("<!doctype html>") + e2e::page_prelude() + kPolicyPage;
  platform.server.page("/app/ambrel",
                       "<!doctype html><script>location.href = 'https://foreign.example/other';"
                       "</script>");
  platform.server.page("/other", policy);
  e2e::AppProcess app({start_address()}, {{"ZELTO_SHARED_SIGNIN", "0"}});
  const auto other = platform.server.wait_report("policy");
  ASSERT_TRUE(other) << app.stderr_text();
  EXPECT_EQ(*other, json({{"host", "foreign.example"},
                          {"geo", "denied"},
                          {"notifications", "denied"},
                          {"mediaDevices", true}}));
}

}  // namespace
