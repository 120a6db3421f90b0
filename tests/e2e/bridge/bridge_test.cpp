// The bridge and launcher guard in the real application: speech messages reach spd-say, and
// a main window that lands on the launcher entry page goes back to its panel.
#include <gtest/gtest.h>

#include <fstream>

#include "src/main/speech_rules.h"
#include "tests/e2e/main_window/harness.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string start_address() {
  return e2e::panel_origin() + "/app/ambrel?standalone=1&sv=1.0.0.2";
}

// Counts the page's commands by wrapping the framework's invoke before the page uses it.
const char* const kCountCalls = R"html(<script>
  var calls = [];
  var core = window.__SHELL__.core, realInvoke = core.invoke;
  core.invoke = function (cmd, args) { calls.push(cmd); return realInvoke.apply(this, arguments); };
  var pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "zelto.tts.pong") pongs++; });
  var later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  var pong = async () => { for (let i = 0; i < 100 && !pongs; i++) await later(50); return pongs; };
</script>)html";

std::string page(const std::string& script) {
  return std::string("<!doctype html><html><head>") + kCountCalls + e2e::page_prelude() +
         "<script>" + script + "</script></head><body></body></html>";
}

// Every argument list the spd-say recorder saw.
std::vector<json> spoken_lists() {
  std::ifstream log(e2e::sandbox_env("ZELTO_SPD_LOG"));
  std::vector<json> lists;
  for (std::string line; std::getline(log, line);) lists.push_back(json::parse(line));
  return lists;
}

bool spoke(const std::string& text) {
  for (const auto& args : spoken_lists()) {
    if (!args.empty() && args.back() == text) return true;
  }
  return false;
}

std::map<std::string, std::string> app_env() {
  return {{"ZELTO_SHARED_SIGNIN", "0"}};
}

// PATH without the sandbox's spd-say: no speech engine.
std::map<std::string, std::string> env_without_speech() {
  const std::string hidden = e2e::sandbox_env("ZELTO_SPD_DIR");
  std::string path = e2e::sandbox_env("PATH"), kept;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (dir != hidden) kept += (kept.empty() ? "" : ":") + dir;
    start = end + 1;
  }
  auto env = app_env();
  env["PATH"] = kept;
  return env;
}

TEST(Bridge, PaddedWordIsSpokenAfterExactlyOneProbe) {
  e2e::PlatformServer server;
  server.page("/app/ambrel", page(R"js(
    postMessage({type: "zelto.tts.speak", text: "  word  "}, "*");
    later(1500).then(() => report("calls", calls));
  )js"));
  e2e::AppProcess app({start_address()}, app_env());
  const auto calls = server.wait_report("calls");
  ASSERT_TRUE(calls) << app.stderr_text();
  EXPECT_EQ(*calls, json::array({"tts_available", "tts_speak"}));
  const auto expected = speak_arguments(1.0f, std::string("fa-IR"), "word");
  ASSERT_TRUE(e2e::eventually([] { return spoke("word"); }));
  std::vector<json> speaks;
  for (const auto& args : spoken_lists()) {
    if (args.back() == "word") speaks.push_back(args);
  }
  EXPECT_EQ(speaks, std::vector<json>{json(expected)});
}

TEST(Bridge, PingIsAnsweredOnlyWhenSpeechIsAvailable) {
  const char* const script = R"js(
    (async () => {
      postMessage({type: "zelto.tts.ping"}, "*");
      await pong();
      await later(300);
      postMessage({type: "zelto.tts.ping"}, "*");
      await later(1500);
      report("pongs", {pongs, calls});
    })();
  )js";
  struct Case {
    std::map<std::string, std::string> env;
    json seen;
  };
  const std::vector<Case> cases = {
      {app_env(), {{"pongs", 2}, {"calls", {"tts_available"}}}},
      {env_without_speech(), {{"pongs", 0}, {"calls", {"tts_available"}}}},
  };
  for (const auto& c : cases) {
    e2e::PlatformServer server;
    server.page("/app/ambrel", page(script));
    e2e::AppProcess app({start_address()}, c.env);
    const auto seen = server.wait_report("pongs");
    ASSERT_TRUE(seen) << app.stderr_text();
    EXPECT_EQ(*seen, c.seen);
  }
}

TEST(Bridge, SpeakRightAfterThePingIsDropped) {
  e2e::PlatformServer server;
  server.page("/app/ambrel", page(R"js(
    (async () => {
      postMessage({type: "zelto.tts.ping"}, "*");
      postMessage({type: "zelto.tts.speak", text: "dropped"}, "*");
      await pong();
      postMessage({type: "zelto.tts.speak", text: "later"}, "*");
    })();
  )js"));
  e2e::AppProcess app({start_address()}, app_env());
  ASSERT_TRUE(e2e::eventually([] { return spoke("later"); }, 20s)) << app.stderr_text();
  EXPECT_FALSE(spoke("dropped"));
}

TEST(Bridge, ForeignOriginsAndFramesAreIgnored) {
  e2e::PlatformServer server;
  server.page("/sender", e2e::page_prelude() + R"html(<script>
    var pongs = 0;
    addEventListener("message", (e) => { if (e.data && e.data.type === "zelto.tts.pong") pongs++; });
    parent.postMessage({type: "zelto.tts.speak", text: "foreign"}, "*");
    parent.postMessage({type: "zelto.tts.ping"}, "*");
    setTimeout(() => parent.postMessage("sent", "*"), 100);
  </script>)html");
  server.page("/app/ambrel/inner", R"html(<script>
    postMessage({type: "zelto.tts.speak", text: "inframe"}, "*");
    setTimeout(() => parent.postMessage("sent", "*"), 100);
  </script>)html");
  server.page("/app/ambrel", page(R"js(
    let sent = 0;
    addEventListener("message", (e) => {
      if (e.data === "sent" && ++sent === 2) {
        postMessage({type: "zelto.tts.speak", text: "own"}, "*");
        later(1500).then(() => report("done", {pongs, calls}));
      }
    });
    addEventListener("DOMContentLoaded", () => {
      for (const src of ["https://foreign.example/sender", "/app/ambrel/inner"]) {
        const frame = document.createElement("iframe");
        frame.src = src;
        document.body.appendChild(frame);
      }
    });
  )js"));
  e2e::AppProcess app({start_address()}, app_env());
  const auto done = server.wait_report("done");
  ASSERT_TRUE(done) << app.stderr_text();
  EXPECT_EQ(*done, json({{"pongs", 0}, {"calls", {"tts_available", "tts_speak"}}}));
  ASSERT_TRUE(e2e::eventually([] { return spoke("own"); }));
  EXPECT_FALSE(spoke("foreign"));
  EXPECT_FALSE(spoke("inframe"));
}

TEST(LauncherGuard, EntryPageGoesBackToTheStartThreeTimesWithin15s) {
  e2e::PlatformServer server;
  // The guard replaces the entry page at document start, so loads are counted by the server.
  server.page("/app/ambrel", "<script>location.href = '/';</script>");
  server.page("/", "<!doctype html><title>launcher</title>");
  e2e::AppProcess app({start_address()}, app_env());
  ASSERT_TRUE(e2e::eventually([&] { return server.requests("/").size() >= 4; }, 30s))
      << server.requests("/").size() << " entry loads; " << app.stderr_text();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(server.requests("/").size(), 4u);
  const auto starts = server.requests("/app/ambrel");
  ASSERT_EQ(starts.size(), 4u);
  for (const auto& seen : starts) EXPECT_EQ(seen.query, "standalone=1&sv=1.0.0.2");
}

TEST(LauncherGuard, LeavesFramesAlone) {
  e2e::PlatformServer server;
  server.page("/app/ambrel", std::string("<!doctype html><body><iframe src=\"/home\"></iframe>") +
                                 e2e::page_prelude() + "<script>report('start', 1);</script>");
  server.page("/home", e2e::page_prelude() +
                           "<script>setTimeout(() => report('frame', location.pathname), 1000);"
                           "</script>");
  e2e::AppProcess app({start_address()}, app_env());
  const auto frame = server.wait_report("frame");
  ASSERT_TRUE(frame) << app.stderr_text();
  EXPECT_EQ(*frame, "/home");
  EXPECT_EQ(server.reports("start").size(), 1u);
}

}  // namespace
