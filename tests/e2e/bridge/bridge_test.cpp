// The bridge and launcher guard in the real application: speech messages reach spd-say, and
// a main window that lands on the launcher entry page goes back to its panel.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "src/main/speech_rules.h"
#include "tests/e2e/main_window/panel_pages.h"
#include "tests/e2e/main_window/x11_windows.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace {

using namespace std::chrono_literals;
using e2e::kDriver;
using e2e::panel_origin;
using e2e::pushed;
using e2e::start_address;
using nlohmann::json;

// Counts the page's commands by wrapping the framework's invoke before the page uses it.
const char* const kCountCalls = R"html(<script>
  var calls = [];
  var core = window.__SHELL__.core, realInvoke = core.invoke;
  core.invoke = function (cmd, args) { calls.push(cmd); return realInvoke.apply(this, arguments); };
  var pongs = 0;
  addEventListener("message", (e) => { if (e.data && e.data.type === "zelto.tts.pong") pongs++; });
  var later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  var pong = async () => { for (let i = 0; i < 200 && !pongs; i++) await later(50); return pongs; };
  // Waits (under load, long) until the bridge invoked CMD, then a little more for any extra call.
  var invoked = async (cmd) => {
    for (let i = 0; i < 300 && calls.indexOf(cmd) < 0; i++) await later(50);
    await later(1000);
  };
</script>)html";

// The order matters: the counting wrapper must be in place before the driver and the test's script
// run. SCRIPT runs in the head, before the body exists, so code that needs document.body has to
// wait for DOMContentLoaded.
std::string page(const std::string& script) {
  return std::string("<!doctype html><html><head>") + kCountCalls + kDriver + "<script>" + script +
         "</script></head><body></body></html>";
}

// Whether spd-say was started to speak TEXT (the text is its last argument).
bool spoke(const std::string& text) {
  // Kept in a local because a range-for over a chained call can outlive the temporary that holds
  // the list.
  const auto calls = fixtures::spd_say_calls().value();
  for (const auto& args : calls) {
    if (!args.empty() && args.back() == text) return true;
  }
  return false;
}

// The flag is inverted for AppOptions. Callers declare the server before the returned process, so
// the process object is destroyed first, while the server still exists.
std::unique_ptr<fixtures::AppProcess> start_app(bool with_speech = true) {
  fixtures::AppOptions options;
  options.exe = ZELTO_AMBREL_EXE;
  options.args = {start_address()};
  options.env = {{"ZELTO_SHARED_SIGNIN", "0"}};
  options.without_spd_say = !with_speech;
  return fixtures::AppProcess::start(options).value();
}

std::unique_ptr<fixtures::FixtureServer> serve() {
  return fixtures::FixtureServer::start().value();
}

// No ping comes before the message, so the bridge has to ask tts_available first and then speak;
// the calls list checks that order and that neither call is repeated.
TEST(Bridge, PaddedWordIsSpokenAfterExactlyOneProbe) {
  auto server = serve();
  server->page("", "/app/ambrel", page(R"js(
    postMessage({type: "zelto.tts.speak", text: "  word  "}, "*");
    invoked("tts_speak").then(() => report("calls", calls));
  )js"));
  auto app = start_app();
  const auto calls = pushed(*server, "calls");
  ASSERT_TRUE(calls) << app->stderr_text();
  EXPECT_EQ(*calls, json::array({"tts_available", "tts_speak"}));
  // The page's report says only that the command was invoked; spd-say may start later, hence the
  // polling.
  ASSERT_TRUE(e2e::eventually([] { return spoke("word"); }));
  std::vector<fixtures::ArgList> speaks;
  const auto recorded = fixtures::spd_say_calls().value();
  for (const auto& args : recorded) {
    if (!args.empty() && args.back() == "word") speaks.push_back(args);
  }
  const fixtures::ArgList expected = speak_arguments(1.0f, std::string("fa-IR"), "word");
  // Comparing whole lists also catches a second utterance. The message names neither rate nor
  // language, so 1.0 and fa-IR are the expected defaults.
  EXPECT_EQ(speaks, std::vector<fixtures::ArgList>{expected});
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
    bool with_speech;
    json seen;
  };
  // Two pings share one tts_available call, so its answer must be remembered. Without speech no
  // pong comes, and pong() uses up its 200 steps of 50 ms, about 10 s, before the second ping goes
  // out.
  const std::vector<Case> cases = {
      {true, {{"pongs", 2}, {"calls", {"tts_available"}}}},
      {false, {{"pongs", 0}, {"calls", {"tts_available"}}}},
  };
  for (const auto& c : cases) {
    auto server = serve();
    server->page("", "/app/ambrel", page(script));
    auto app = start_app(c.with_speech);
    const auto seen = pushed(*server, "pongs");
    ASSERT_TRUE(seen) << app->stderr_text();
    EXPECT_EQ(*seen, c.seen) << (c.with_speech ? "with spd-say" : "without spd-say");
  }
}

// A speak message that arrives while the ping's availability call is pending is discarded, not
// queued. Waiting for the pong puts the second one after the answer.
TEST(Bridge, SpeakRightAfterThePingIsDropped) {
  auto server = serve();
  server->page("", "/app/ambrel", page(R"js(
    (async () => {
      postMessage({type: "zelto.tts.ping"}, "*");
      postMessage({type: "zelto.tts.speak", text: "dropped"}, "*");
      await pong();
      postMessage({type: "zelto.tts.speak", text: "later"}, "*");
    })();
  )js"));
  auto app = start_app();
  // "later" is posted last, so it has to be heard before the absence of "dropped" means anything.
  ASSERT_TRUE(e2e::eventually([] { return spoke("later"); }, 20s)) << app->stderr_text();
  EXPECT_FALSE(spoke("dropped"));
}

// Two routes are tried: a foreign frame posting to the panel, and a same-origin frame posting to
// itself. Each then sends "sent", and only after both does the panel speak "own", so the unwanted
// messages have had their turn by then.
TEST(Bridge, ForeignOriginsAndFramesAreIgnored) {
  auto server = serve();
  server->page("", "/sender", R"html(<script>
    parent.postMessage({type: "zelto.tts.speak", text: "foreign"}, "*");
    parent.postMessage({type: "zelto.tts.ping"}, "*");
    setTimeout(() => parent.postMessage("sent", "*"), 100);
  </script>)html");
  server->page("", "/app/ambrel/inner", R"html(<script>
    postMessage({type: "zelto.tts.speak", text: "inframe"}, "*");
    setTimeout(() => parent.postMessage("sent", "*"), 100);
  </script>)html");
  server->page("", "/app/ambrel", page(R"js(
    let sent = 0;
    addEventListener("message", (e) => {
      if (e.data === "sent" && ++sent === 2) {
        postMessage({type: "zelto.tts.speak", text: "own"}, "*");
        invoked("tts_speak").then(() => report("done", {pongs, calls}));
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
  auto app = start_app();
  const auto done = pushed(*server, "done");
  ASSERT_TRUE(done) << app->stderr_text();
  // No pong means the foreign ping went unanswered. The calls list covers the top page alone,
  // since the inner frame has its own window, so that frame's silence is shown by the spd-say
  // check below.
  EXPECT_EQ(*done, json({{"pongs", 0}, {"calls", {"tts_available", "tts_speak"}}}));
  ASSERT_TRUE(e2e::eventually([] { return spoke("own"); }));
  EXPECT_FALSE(spoke("foreign"));
  EXPECT_FALSE(spoke("inframe"));
}

size_t loads(const fixtures::FixtureServer& server, const std::string& path) {
  size_t n = 0;
  for (const auto& r : server.requests()) n += r.method == "GET" && r.path == path;
  return n;
}

// The start page leaves for / at once. The first visit plus three returns make 4 starts and 4
// entry loads; the fourth entry page is left standing.
TEST(LauncherGuard, EntryPageGoesBackToTheStartThreeTimesWithin15s) {
  auto server = serve();
  // The guard replaces the entry page at document start, so loads are counted by the server.
  server->page("", "/app/ambrel", "<script>location.href = '/';</script>");
  server->page("", "/", "<!doctype html><title>launcher</title>");
  auto app = start_app();
  ASSERT_TRUE(e2e::eventually([&] { return loads(*server, "/") >= 4; }, 30s))
      << loads(*server, "/") << " entry loads; " << app->stderr_text();
  // The wait above ends as soon as the fourth load is seen; the pause gives a fifth one time to
  // show up.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(loads(*server, "/"), 4u);
  std::vector<std::string> starts;
  for (const auto& r : server->requests()) {
    if (r.path == "/app/ambrel") starts.push_back(r.query);
  }
  // Each return must use the full start address, so the query of the first start appears all 4
  // times.
  EXPECT_EQ(starts, std::vector<std::string>(4, "standalone=1&sv=1.0.0.2"));
}

TEST(LauncherGuard, LeavesFramesAlone) {
  auto server = serve();
  server->page("", "/app/ambrel",
               std::string("<!doctype html><body><iframe src=\"/home\"></iframe>") + kDriver +
                   "<script>report('start', 1);</script>");
  server->page("", "/home",
               std::string(kDriver) +
                   "<script>setTimeout(() => report('frame', location.pathname), "
                   "1000);</script>");
  auto app = start_app();
  const auto frame = pushed(*server, "frame");
  ASSERT_TRUE(frame) << app->stderr_text();
  EXPECT_EQ(*frame, "/home");
  // A single start load shows that the frame did not send the top window back; the frame's delayed
  // report shows that it was not moved itself.
  EXPECT_EQ(loads(*server, "/app/ambrel"), 1u);
}

}  // namespace
