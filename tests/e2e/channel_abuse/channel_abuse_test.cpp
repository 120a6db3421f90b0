// What a hostile or broken page can throw at the command channel of the real application:
// wrong keys, requests without an Origin, bodies that are not JSON, too deep or too large,
// foreign content types and a flood of concurrent calls. Each case ends with the application
// still running and answering a plain call.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "build_settings.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kKeyLine = "command channel: invoke key did not match; request dropped";

// A page-side helper: settle(p) gives {ok: value} or {err: value}.
constexpr const char* kSettle =
    "const invoke = window.__SHELL__.core.invoke;"
    "const settle = (p) => p.then((v) => ({ok: v === undefined ? null : v}),"
    "                             (e) => ({err: e === undefined ? null : e}));";

// Peak and current resident memory of a process, in KiB.
struct Resident {
  long peak = 0, now = 0;
};
Resident resident(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  Resident out;
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) out.peak = std::stol(line.substr(6));
    if (line.rfind("VmRSS:", 0) == 0) out.now = std::stol(line.substr(6));
  }
  return out;
}

class ChannelAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::in_sandbox()) << "run inside tests/sandbox/enter";
    auto server = fixtures::FixtureServer::start();
    ASSERT_TRUE(server.ok()) << server.error();
    server_ = std::move(server).value();
    server_->page(settings::kAppHost, "/app/ambrel", fixtures::driver_page("Panel", "", "main"));
    fixtures::AppOptions options;
    options.exe = ZELTO_AMBREL_EXE;
    options.args = {"https://" + std::string(settings::kAppHost) + "/app/ambrel"};
    options.env = {{"ZELTO_SHARED_SIGNIN", "0"}};
    auto app = fixtures::AppProcess::start(options);
    ASSERT_TRUE(app.ok()) << app.error();
    app_ = std::move(app).value();
    ASSERT_TRUE(server_->wait_for_driver("main", 30s).ok()) << app_->stderr_text();
  }

  void TearDown() override {
    if (app_) app_->kill_tree();
  }

  json js(const std::string& code, std::chrono::milliseconds timeout = 30s) {
    auto result = server_->run_js("main", code, timeout);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? *result : json();
  }

  // The application is alive and a plain inline call still gets its answer.
  void expect_alive_and_answering() {
    ASSERT_TRUE(app_->running()) << app_->stderr_text();
    json got = js(std::string(kSettle) + "return await settle(invoke('tts_available'));");
    EXPECT_TRUE(got.contains("ok") && got["ok"].is_boolean()) << got.dump();
  }

  size_t key_lines() const {
    size_t lines = 0;
    for (const auto& line : app_->stderr_lines()) lines += line == kKeyLine;
    return lines;
  }

  std::unique_ptr<fixtures::FixtureServer> server_;
  std::unique_ptr<fixtures::AppProcess> app_;
};

// Raw requests a page can make itself: none has the key, so none is answered, whatever its
// body or type, and each says so on stderr once without showing a key.
TEST_F(ChannelAbuse, RequestsWithoutTheKeyAreDroppedWithOneLineEachAndNoKey) {
  const std::string wrong = "00112233445566778899aabbccddeeff";
  json got = js(R"js(
    const wrong = ')js" +
                wrong + R"js(';
    const deep = '['.repeat(100000) + ']'.repeat(100000);
    const sends = {
      wrong_key: ['application/json', '{}', {'Shell-Invoke-Key': wrong}],
      no_key: ['application/json', '{}', {}],
      malformed: ['application/json', '{"text": ', {'Shell-Invoke-Key': wrong}],
      deep: ['application/json', deep, {'Shell-Invoke-Key': wrong}],
      foreign_type: ['text/plain', 'hello', {'Shell-Invoke-Key': wrong}],
    };
    const state = {};
    for (const [name, [type, body, extra]] of Object.entries(sends)) {
      state[name] = 'pending';
      fetch('shell-ipc://localhost/tts_speak', {method: 'POST', body,
            headers: Object.assign({'Content-Type': type}, extra)})
        .then(() => state[name] = 'answered', () => state[name] = 'rejected');
    }
    state.message = 'pending';
    window.webkit.messageHandlers.shellIpc.postMessage({cmd: 'tts_speak', key: wrong,
        json: '{"text":"x"}'}).then(() => state.message = 'answered',
                                    () => state.message = 'rejected');
    await new Promise((r) => setTimeout(r, 2000));
    return state;
  )js");
  for (const char* name : {"wrong_key", "no_key", "malformed", "deep", "foreign_type", "message"}) {
    EXPECT_EQ(got[name], "pending") << name;
  }
  EXPECT_EQ(key_lines(), 6u) << app_->stderr_text();
  std::string err = app_->stderr_text();
  EXPECT_EQ(err.find(wrong), std::string::npos);
  EXPECT_FALSE(std::regex_search(err, std::regex("[0-9a-fA-F]{32}"))) << "a key-like text";
  auto spoken = fixtures::spd_say_calls();
  ASSERT_TRUE(spoken.ok()) << spoken.error();
  EXPECT_TRUE(spoken->empty()) << "a dropped request ran";
  expect_alive_and_answering();
}

// A frame navigation is a GET with no Origin header. The page cannot read the status of a
// foreign frame, but the 403 shows in its shape: answered (the frame loads), yet refused
// before the key check (no key line) and before the command.
TEST_F(ChannelAbuse, RequestWithoutOriginIsRefusedBeforeTheKeyAndRunsNothing) {
  json got = js(R"js(
    const address = 'shell-ipc://localhost/tts_speak';
    const frame = document.createElement('iframe');
    const loaded = new Promise((r) => { frame.onload = () => r('load'); frame.onerror = () => r('error'); });
    frame.src = address;
    document.body.appendChild(frame);
    const how = await Promise.race([loaded, new Promise((r) => setTimeout(() => r('timeout'), 5000))]);
    return {how};
  )js");
  EXPECT_EQ(got["how"], "load") << "the request was left unanswered";
  EXPECT_EQ(key_lines(), 0u) << "refused after the key check";
  auto spoken = fixtures::spd_say_calls();
  ASSERT_TRUE(spoken.ok()) << spoken.error();
  EXPECT_TRUE(spoken->empty());
  expect_alive_and_answering();
}

// Bodies the page API itself can be made to send: an empty JSON body (an argument JSON cannot
// write), a lone surrogate, nesting far beyond the limit, and bytes beyond the size limit.
TEST_F(ChannelAbuse, BadBodiesGetClearErrorsAndTheAppCarriesOn) {
  json got = js(std::string(kSettle) + R"js(
    // The page's own JSON.stringify gives up long before 100,000 levels (the raw form of
    // that is in the key test): take the deepest it writes.
    let deep = [];
    for (let i = 0; i < 5000; i++) deep = [deep];
    return {
      empty: await settle(invoke('tts_speak', function () {})),
      surrogate: await settle(invoke('tts_speak', {text: '\ud800'})),
      deep: await settle(invoke('tts_speak', {text: 'x', deep})),
    };
  )js");
  EXPECT_EQ(got["empty"]["err"], "the request body is not valid JSON") << got.dump();
  EXPECT_EQ(got["surrogate"]["err"], "the request body is not valid JSON") << got.dump();
  EXPECT_EQ(got["deep"]["err"], "the request body is nested more than 512 levels deep")
      << got.dump();
  auto spoken = fixtures::spd_say_calls();
  ASSERT_TRUE(spoken.ok()) << spoken.error();
  EXPECT_TRUE(spoken->empty()) << "a refused body ran its command";
  expect_alive_and_answering();
}

// WebKit hands the whole body to the application process before the channel sees it, so
// the peak follows the body's size; what must not happen is memory growing with every
// refused body.
TEST_F(ChannelAbuse, BodiesOverTheLimitAreRefusedAndMemoryStaysBounded) {
  const std::string send_over = std::string(kSettle) + R"js(
    const over = await settle(invoke('tts_available', new Uint8Array(96 * 1024 * 1024)));
    await new Promise((r) => setTimeout(r, 1000));
    return over;
  )js";
  auto send = [&](int times) {
    for (int i = 0; i < times; ++i) {
      json got = js(send_over, 120s);
      EXPECT_EQ(got["err"], "request body too large") << got.dump();
    }
    return resident(app_->pid());
  };
  Resident warm = send(2);
  Resident after = send(4);
  // Keeping even a quarter of each body would add more than one whole body.
  EXPECT_LT(after.now - warm.now, 96 * 1024)
      << "KiB after two " << warm.now << ", after six " << after.now;
  expect_alive_and_answering();
}

TEST_F(ChannelAbuse, TenThousandConcurrentInvokesAreEachAnsweredOnce) {
  json got = js(R"js(
    const invoke = window.__SHELL__.core.invoke;
    const settled = new Array(10000).fill(0);
    const calls = [];
    for (let i = 0; i < 10000; i++) {
      calls.push(invoke('tts_available').then((v) => { settled[i]++; return typeof v; },
                                               (e) => { settled[i]++; return 'error ' + e; }));
    }
    const kinds = await Promise.all(calls);
    await new Promise((r) => setTimeout(r, 500));
    return {
      not_boolean: kinds.filter((k) => k !== 'boolean').slice(0, 3),
      not_once: settled.filter((n) => n !== 1).length,
    };
  )js",
                180s);
  EXPECT_EQ(got["not_boolean"], json::array()) << got.dump();
  EXPECT_EQ(got["not_once"], 0);
  // A second answer to one request would make WebKit complain on stderr.
  EXPECT_EQ(app_->stderr_text().find("CRITICAL"), std::string::npos) << app_->stderr_text();
  expect_alive_and_answering();
}

}  // namespace
