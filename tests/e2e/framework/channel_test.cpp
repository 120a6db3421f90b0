// The command channel from a real page over https: answers, errors, bytes, refusals, the
// fallback carrier, the invoke key, size limits and many calls at once.
#include <regex>

#include "tests/e2e/framework/harness.h"

namespace {

using framework_e2e::open_session;

TEST(Channel, AnswersRejectsAndCarriesBytes) {
  auto s = open_session();
  ASSERT_TRUE(s);
  auto got = s->js("main", R"js(
    return {
      json: await settle(invoke('echo', {text: 'سلام "q"', n: 1.5, list: [null, true]})),
      none: await settle(invoke('echo')),
      fail: await settle(invoke('fail', {})),
      bytes: await settle(invoke('echo', new Uint8Array([0, 255, 7, 128]))),
      buffer: await settle(invoke('echo', new Uint8Array([9, 8]).buffer)),
      empty_bytes: await settle(invoke('echo', new Uint8Array(0))),
      view: await settle(invoke('echo', new Uint8Array([1, 2, 3, 4]).subarray(1, 3))),
      refused: await settle(invoke('not_granted', {})),
      unhandled: await settle(invoke('unhandled', {})),
      no_plugin: await settle(invoke('plugin:image|new', {})),
      no_such_plugin: await settle(invoke('plugin:nosuch|cmd', {})),
      plugin_refused: await settle(invoke('plugin:window|close', {})),
      name_with_slash: await settle(invoke('echo/../x', {})),
      fail_total: await invoke('fail_total'),
    };
  )js");
  EXPECT_EQ(got["json"]["ok"]["json"],
            nlohmann::json::parse(R"({"text":"سلام \"q\"","n":1.5,"list":[null,true]})"));
  EXPECT_EQ(got["none"]["ok"]["json"], nlohmann::json::object());
  EXPECT_EQ(got["fail"]["err"], "the test command failed");
  EXPECT_EQ(got["bytes"]["ok"]["bytes"], nlohmann::json::parse("[0,255,7,128]"));
  EXPECT_EQ(got["buffer"]["ok"]["bytes"], nlohmann::json::parse("[9,8]"));
  EXPECT_EQ(got["empty_bytes"]["ok"]["bytes"], nlohmann::json::array());
  EXPECT_EQ(got["view"]["ok"]["bytes"], nlohmann::json::parse("[2,3]"));
  EXPECT_EQ(got["refused"]["err"], "Command not_granted not allowed by ACL");
  EXPECT_EQ(got["unhandled"]["err"], "Command unhandled not found");
  EXPECT_EQ(got["no_plugin"]["err"], "Command new not found");
  EXPECT_EQ(got["no_such_plugin"]["err"], "Command cmd not found");
  EXPECT_EQ(got["plugin_refused"]["err"], "Command plugin:window|close not allowed by ACL");
  EXPECT_EQ(got["name_with_slash"]["err"], "Command echo/../x not allowed by ACL");
  // The error came back with an HTTP error status; the other carrier was not tried with it.
  EXPECT_EQ(got["fail_total"], 1);
}

// Requests with the right key and Origin that the page API never sends: each gets its status
// and a clear error text, and nothing runs.
TEST(Channel, MalformedRequestsGetTheirStatusAndAClearError) {
  auto s = open_session();
  ASSERT_TRUE(s);
  struct Case {
    const char* path;
    const char* method;
    const char* type;  // "": fetch's own default for a text body
    const char* body;
    int status;
    const char* reply;  // JSON text
  };
  const std::string unsupported =
      R"("unsupported content type `text/plain`: use application/json or application/octet-stream")";
  const Case cases[] = {
      {"echo", "POST", "application/json; charset=utf-8", R"({"a":1})", 200, R"({"json":{"a":1}})"},
      {"e%63ho", "POST", "application/json", "{}", 200, R"({"json":{}})"},
      {"echo", "POST", "application/octet-stream", "ab", 200, R"({"bytes":[97,98]})"},
      {"report", "POST", "text/plain", "{}", 415, unsupported.c_str()},
      {"report", "POST", "", "{}", 415, unsupported.c_str()},
      {"report", "POST", "application/json", "{\"a\": 1", 400,
       R"("the request body is not valid JSON")"},
      {"report", "POST", "application/json", "", 400, R"("the request body is not valid JSON")"},
      {"report", "GET", "application/json", "", 405,
       R"("the command channel takes POST requests only")"},
      {"", "POST", "application/json", "{}", 400, R"("the request names no command")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " /" + c.path + " " + c.type + " " + c.body);
    nlohmann::json args = {
        {"path", c.path}, {"method", c.method}, {"type", c.type}, {"body", c.body}};
    auto got = s->js("main", "return await invoke('raw_request', " + args.dump() + ");");
    EXPECT_EQ(got["status"], c.status) << got.dump();
    EXPECT_EQ(nlohmann::json::parse(got.value("body", "null"), nullptr, false),
              nlohmann::json::parse(c.reply))
        << got.dump();
  }
  EXPECT_EQ(s->app->stdout_text().find("REPORT"), std::string::npos) << "a command ran";
}

TEST(Channel, InlineCommandsRunOnTheMainThreadAndTasksOnAWorker) {
  auto s = open_session();
  ASSERT_TRUE(s);
  auto got = s->js("main", R"js(
    return [await invoke('inline_thread'), await invoke('task_thread')];
  )js");
  EXPECT_EQ(got, nlohmann::json::parse(R"([{"main":true},{"main":false}])"));
}

TEST(Channel, ScriptMessageCarrierAnswersWhenTheFetchFails) {
  auto s = open_session();
  ASSERT_TRUE(s);
  auto got = s->js("main", R"js(
    await invoke('block_fetch');
    let direct;
    try { await fetch('shell-ipc://localhost/echo', {method: 'POST', body: '{}'}); direct = 'answered'; }
    catch (e) { direct = 'rejected'; }
    return {
      direct,
      json: await settle(invoke('echo', {a: [1, 'b']})),
      bytes: await settle(invoke('echo', new Uint8Array([1, 2, 250]))),
      empty_bytes: await settle(invoke('echo', new Uint8Array(0))),
      view: await settle(invoke('echo', new Uint8Array([1, 2, 3, 4]).subarray(1, 3))),
      fail: await settle(invoke('fail')),
      refused: await settle(invoke('not_granted')),
      task: await settle(invoke('task_thread')),
    };
  )js");
  EXPECT_EQ(got["direct"], "rejected");
  EXPECT_EQ(got["json"]["ok"]["json"], nlohmann::json::parse(R"({"a":[1,"b"]})"));
  EXPECT_EQ(got["bytes"]["ok"]["bytes"], nlohmann::json::parse("[1,2,250]"));
  EXPECT_EQ(got["empty_bytes"]["ok"]["bytes"], nlohmann::json::array());
  EXPECT_EQ(got["view"]["ok"]["bytes"], nlohmann::json::parse("[2,3]"));
  EXPECT_EQ(got["fail"]["err"], "the test command failed");
  EXPECT_EQ(got["refused"]["err"], "Command not_granted not allowed by ACL");
  EXPECT_EQ(got["task"]["ok"], nlohmann::json::parse(R"({"main":false})"));
}

TEST(Channel, WrongKeyRunsNothingAnswersNothingAndSaysSoOnceWithoutKeys) {
  auto s = open_session();
  ASSERT_TRUE(s);
  const std::string wrong = "0123456789abcdef0123456789abcdef";
  auto got = s->js("main", R"js(
    const state = {fetch: 'pending', message: 'pending'};
    fetch('shell-ipc://localhost/report', {method: 'POST', body: '{"via":"fetch"}',
          headers: {'Content-Type': 'application/json', 'Shell-Invoke-Key': ')js" +
                               wrong + R"js('}})
      .then(() => state.fetch = 'answered', () => state.fetch = 'rejected');
    window.webkit.messageHandlers.shellIpc.postMessage(
        {cmd: 'report', key: ')js" +
                               wrong + R"js(', json: '{"via":"message"}'})
      .then(() => state.message = 'answered', () => state.message = 'rejected');
    state.no_object = 'pending';
    window.webkit.messageHandlers.shellIpc.postMessage('report')
      .then(() => state.no_object = 'answered', () => state.no_object = 'rejected');
    await new Promise((r) => setTimeout(r, 2000));
    return {state, ipc_global: typeof window.__SHELL_IPC__};
  )js");
  EXPECT_EQ(got["state"]["fetch"], "pending");
  EXPECT_EQ(got["state"]["message"], "pending");
  EXPECT_EQ(got["state"]["no_object"], "pending");
  EXPECT_EQ(got["ipc_global"], "undefined");
  std::string err = s->app->stderr_text();
  size_t lines = 0;
  for (const auto& line : s->app->stderr_lines()) {
    if (line == "command channel: invoke key did not match; request dropped") ++lines;
  }
  EXPECT_EQ(lines, 3u) << err;
  EXPECT_EQ(err.find(wrong), std::string::npos);
  EXPECT_FALSE(std::regex_search(err, std::regex("[0-9a-f]{32}"))) << "a key-like text on stderr";
  EXPECT_EQ(s->app->stdout_text().find("REPORT"), std::string::npos) << "the command ran";
}

TEST(Channel, RequestsWithoutOriginAreRefusedWith403BeforeAnythingRuns) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // A frame navigation is a GET without an Origin header; a sandboxed frame's POST carries
  // the opaque origin "null". Neither reaches the key check, so no key line either.
  s->js("main", R"js(
    const frame = document.createElement('iframe');
    frame.src = 'shell-ipc://localhost/report?via=navigation';
    document.body.appendChild(frame);
    const sandboxed = document.createElement('iframe');
    sandboxed.sandbox = 'allow-scripts';
    sandboxed.srcdoc = "<script>fetch('shell-ipc://localhost/report?via=opaque', " +
        "{method: 'POST', body: '{}', headers: {'Content-Type': 'application/json'}})</" +
        "script>";
    document.body.appendChild(sandboxed);
    return null;
  )js");
  struct Case {
    const char* via;
    int status;
  };
  // The refusal carries no Access-Control-Allow-Origin (there is no origin to name), so the
  // frame's fetch sees a failed load.
  const Case cases[] = {{"navigation", 403}, {"opaque", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.via);
    const std::string uri = std::string("shell-ipc://localhost/report?via=") + c.via;
    auto finished = s->app->wait_for_stdout_line(uri, std::chrono::seconds(15));
    ASSERT_TRUE(finished.ok()) << s->app->stdout_text();
    EXPECT_EQ(*finished, "RESOURCE " + std::to_string(c.status) + " " + uri);
  }
  EXPECT_EQ(s->app->stdout_text().find("REPORT"), std::string::npos);
  EXPECT_EQ(s->app->stderr_text().find("invoke key"), std::string::npos);
}

TEST(Channel, BodiesOver64MiBAreRefusedAndBadBodiesGetClearErrors) {
  auto s = open_session();
  ASSERT_TRUE(s);
  auto got = s->js("main", R"js(
    const limit = 64 * 1024 * 1024;
    let deep = [];
    for (let i = 0; i < 1000; i++) deep = [deep];
    return {
      at_limit: await settle(invoke('byte_size', new Uint8Array(limit))),
      over: await settle(invoke('byte_size', new Uint8Array(limit + 1))),
      deep: await settle(invoke('echo', {deep})),
      after: await settle(invoke('echo', {still: 'working'})),
    };
  )js",
                   std::chrono::seconds(120));
  EXPECT_EQ(got["at_limit"]["ok"], 64 * 1024 * 1024);
  EXPECT_EQ(got["over"]["err"], "request body too large");
  EXPECT_EQ(got["deep"]["err"], "the request body is nested more than 512 levels deep");
  EXPECT_EQ(got["after"]["ok"]["json"], nlohmann::json::parse(R"({"still":"working"})"));
}

TEST(Channel, TenThousandConcurrentInvokesAreEachAnsweredOnceOnEitherCarrier) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // Odd ids are answered from a task, even ones inline. The second round goes by script
  // message, once the fetch carrier is blocked.
  const std::string round = R"js(
    const calls = [];
    for (let i = 0; i < 10000; i++) calls.push(invoke('count', {id: i}));
    const answers = await Promise.all(calls);
    let wrong = 0;
    answers.forEach((v, i) => { if (v !== i) wrong++; });
    return {wrong, total: await invoke('count_total')};
  )js";
  auto by_fetch = s->js("main", round, std::chrono::seconds(180));
  EXPECT_EQ(by_fetch["wrong"], 0);
  EXPECT_EQ(by_fetch["total"], 10000);
  EXPECT_EQ(s->js("main", "return await invoke('block_fetch');"), true);
  auto by_message = s->js("main", round, std::chrono::seconds(180));
  EXPECT_EQ(by_message["wrong"], 0);
  EXPECT_EQ(by_message["total"], 20000);
}

}  // namespace
