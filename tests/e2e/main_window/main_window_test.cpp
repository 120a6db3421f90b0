// The real executable in the sandbox: its one main window, the page globals of its init
// script, and the media and permission policy of its web view.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/e2e/main_window/panel_pages.h"
#include "tests/e2e/main_window/x11_windows.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace {

using namespace std::chrono_literals;
using e2e::kDriver;
using e2e::panel_origin;
using e2e::pushed;
using e2e::start_address;
using nlohmann::json;

std::vector<json> pushed_values(const fixtures::FixtureServer& server, const std::string& channel) {
  std::vector<json> values;
  for (const auto& push : server.pushes(channel)) values.push_back(push.value);
  return values;
}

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
  return std::string("<!doctype html><html><head>") + kEarly + kDriver + R"html(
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

// zelto-ambrel with ARGS, shared sign-in off, and ENV on top of the sandbox's environment.
std::unique_ptr<fixtures::AppProcess> start_app(
    std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
  fixtures::AppOptions options;
  options.exe = ZELTO_AMBREL_EXE;
  options.args = std::move(args);
  options.env = std::move(env);
  options.env.emplace_back("ZELTO_SHARED_SIGNIN", "0");
  options.unset_env = {"LC_ALL", "LC_MESSAGES", "LANGUAGE"};
  return fixtures::AppProcess::start(options).value();
}

struct Platform {
  std::unique_ptr<fixtures::FixtureServer> server = fixtures::FixtureServer::start().value();
  Platform() {
    server->page("", "/app/ambrel", panel_page());
    server->page("", "/app/ambrel/frame",
                 std::string("<!doctype html>") + kEarly + kDriver +
                     "<script>report('frame', early);</script>");
  }
};

TEST(MainWindow, OpensOneMaximizedWindowLabelledMainThatRestoresTo1280x800) {
  Platform platform;
  auto app = start_app({start_address()});
  ASSERT_TRUE(pushed(*platform.server, "early")) << app->stderr_text();

  const auto windows = e2e::client_windows(app->pid());
  ASSERT_EQ(windows.size(), 1u);
  const e2e::X11Window& main = windows[0];
  EXPECT_TRUE(main.maximized);
  EXPECT_EQ(main.min_width, 480);
  EXPECT_EQ(main.min_height, 360);
  EXPECT_EQ(pushed(*platform.server, "labels"), json::array({"main"}));

  auto sizes = [&] { return pushed_values(*platform.server, "size"); };
  auto saw_size = [&](const json& wanted) {
    return e2e::eventually([&] {
      for (const auto& seen : sizes()) {
        if (seen == wanted) return true;
      }
      return false;
    });
  };
  e2e::request_unmaximize(main.id);
  EXPECT_TRUE(saw_size({{"width", 1280}, {"height", 800}})) << json(sizes()).dump();
  ASSERT_TRUE(e2e::eventually([&] {
    auto now = e2e::query_window(main.id);
    return now && !now->maximized && now->width == 1280 && now->height == 800;
  }));

  e2e::request_resize(main.id, 100, 100);
  EXPECT_TRUE(saw_size({{"width", 480}, {"height", 360}})) << json(sizes()).dump();
  const auto after = e2e::query_window(main.id);
  ASSERT_TRUE(after);
  EXPECT_GE(after->width, 480);
  EXPECT_GE(after->height, 360);
  for (const auto& seen : sizes()) {
    EXPECT_GE(seen["width"].get<int>(), 480) << seen.dump();
    EXPECT_GE(seen["height"].get<int>(), 360) << seen.dump();
  }
}

TEST(MainWindow, TitleFollowsTheLocale) {
  const std::string persian = settings::kDisplayNameFa;
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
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
    auto app = start_app({start_address()}, c.env);
    const auto windows = e2e::client_windows(app->pid());
    ASSERT_EQ(windows.size(), 1u) << app->stderr_text();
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
      panel_origin() + "/app/ambrel?q=\"a\\b\"&name=\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string lang;
  };
  const std::vector<Case> cases = {
      {{{"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LANG", "English"}}, ""},
  };
  for (const auto& c : cases) {
    Platform platform;
    auto app = start_app({typed}, c.env);
    const auto early = pushed(*platform.server, "early");
    ASSERT_TRUE(early) << app->stderr_text();
    EXPECT_EQ(*early, json({{"panel", typed},
                            {"lang", c.lang},
                            {"invoke", "function"},
                            {"desktop", true},
                            {"guard", "function"}}));
    const auto frame = pushed(*platform.server, "frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, json({{"panel", nullptr},
                            {"lang", nullptr},
                            {"invoke", "undefined"},
                            {"desktop", false},
                            {"guard", "undefined"}}));
  }
}

TEST(MainWindow, OpensOnTheStartAddressThatStartUpChose) {
  const std::string builtin = start_address();
  struct Case {
    std::vector<std::string> args;
    std::string panel;
  };
  const std::vector<Case> cases = {
      {{}, builtin},
      {{panel_origin() + "/app/ambrel?from=arg", "ignored"},
       panel_origin() + "/app/ambrel?from=arg"},
      {{"HTTPS://" + std::string(settings::kAppHost) + "/app/ambrel"},
       "HTTPS://" + std::string(settings::kAppHost) + "/app/ambrel"},
      {{"http://" + std::string(settings::kAppHost) + "/app/ambrel?from=arg"}, builtin},
      {{"https://foreign.example/app/ambrel?from=arg"}, builtin},
      {{"not an address"}, builtin},
  };
  for (const auto& c : cases) {
    Platform platform;
    auto app = start_app(c.args);
    const auto early = pushed(*platform.server, "early");
    ASSERT_TRUE(early) << json(c.args).dump() << " " << app->stderr_text();
    EXPECT_EQ((*early)["panel"], c.panel) << json(c.args).dump();
    // The window loads the chosen address too, not only its init script.
    std::vector<std::string> loaded;
    for (const auto& r : platform.server->requests()) {
      if (r.method == "GET" && r.path == "/app/ambrel") loaded.push_back(r.query);
    }
    const size_t mark = c.panel.find('?');
    const std::string query = mark == std::string::npos ? "" : c.panel.substr(mark + 1);
    EXPECT_EQ(loaded, std::vector<std::string>{query}) << json(c.args).dump();
  }
}

TEST(MainWindow, WithoutADisplayStartUpStopsWithTheFrameworkError) {
  fixtures::AppOptions options;
  options.exe = ZELTO_AMBREL_EXE;
  options.env = {{"ZELTO_SHARED_SIGNIN", "0"}};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  auto app = fixtures::AppProcess::start(options).value();
  const auto status = app->wait_for_exit(20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code != 0) << fixtures::describe(*status);
  const auto lines = app->stderr_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("error while running zelto desktop shell: ", 0), 0u) << lines.back();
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
  platform.server->page("", "/app/ambrel", std::string("<!doctype html>") + kDriver + kPolicyPage);
  // A scheme in capitals and leading white space: still the panel, judged by the parsed URL.
  std::string typed = start_address();
  for (size_t i = 0; i < 5; ++i) typed[i] = static_cast<char>(std::toupper(typed[i]));
  auto app = start_app({"  " + typed});
  const auto panel = pushed(*platform.server, "policy");
  ASSERT_TRUE(panel) << app->stderr_text();
  EXPECT_EQ(*panel, json({{"host", settings::kAppHost},
                          {"geo", "allowed"},
                          {"notifications", "denied"},
                          {"mediaDevices", true}}));
}

TEST(MainWindow, AnotherHostInTheMainWindowIsDenied) {
  Platform platform;
  platform.server->page("", "/app/ambrel",
                        "<!doctype html><script>location.href = 'https://foreign.example/other';"
                        "</script>");
  platform.server->page("", "/other", std::string("<!doctype html>") + kDriver + kPolicyPage);
  auto app = start_app({start_address()});
  const auto other = pushed(*platform.server, "policy");
  ASSERT_TRUE(other) << app->stderr_text();
  EXPECT_EQ(*other, json({{"host", "foreign.example"},
                          {"geo", "denied"},
                          {"notifications", "denied"},
                          {"mediaDevices", true}}));
}

// The policy belongs to the main web view alone: an extra window keeps WebKit's own answer,
// so the same panel-host page gets no location there.
TEST(MainWindow, ExtraWindowsKeepWebKitsOwnPermissionHandling) {
  Platform platform;
  platform.server->page("", "/app/ambrel", std::string("<!doctype html>") + kDriver + R"html(
<script>
  window.__SHELL__.core.invoke("zelto_open_window", {url: location.origin + "/app/ambrel/extra",
                                                     label: "probe"})
      .then(() => report("opened", true), (e) => report("opened", String(e)));
</script>)html");
  platform.server->page("", "/app/ambrel/extra",
                        std::string("<!doctype html>") + kDriver + kPolicyPage);
  auto app = start_app({start_address()});
  ASSERT_EQ(pushed(*platform.server, "opened"), json(true)) << app->stderr_text();
  const auto extra = pushed(*platform.server, "policy");
  ASSERT_TRUE(extra) << app->stderr_text();
  EXPECT_EQ((*extra)["host"], settings::kAppHost);
  EXPECT_EQ((*extra)["geo"], "denied");
  EXPECT_EQ((*extra)["notifications"], "denied");
}

}  // namespace
