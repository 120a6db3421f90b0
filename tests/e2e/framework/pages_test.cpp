// What pages see of the framework: the page API in top frames only, events, local pages, and
// windows built from workers.
#include "tests/e2e/framework/harness.h"

namespace {

using framework_e2e::kHost;
using framework_e2e::open_session;

// Two moments are checked: an inline script records what it sees while the start page is still
// being parsed, and a later call looks at the loaded page and its same-origin frame, whose window
// the top page may therefore read.
TEST(PageApi, PresentInTheTopFrameBeforePageScriptsAndAbsentInFrames) {
  auto s = open_session(
      "<script>window.__early = {api: typeof window.__SHELL__, "
      "invoke: typeof (window.__SHELL__ && window.__SHELL__.core.invoke), "
      "init: window.__TEST_INIT};</script>"
      "<iframe id=\"same\" src=\"/t/frame\"></iframe>");
  ASSERT_TRUE(s);
  // The frame is waited for because its globals say nothing until its document has loaded.
  // own_keys uses Object.keys, which lists enumerable properties only, and modules keeps the names
  // that are not objects, so in both lists an entry means a failure.
  auto got = s->js("main", R"js(
    const frame = document.getElementById('same');
    if (!frame.contentDocument || frame.contentDocument.readyState !== 'complete')
      await new Promise((r) => frame.addEventListener('load', r, {once: true}));
    return {
      early: window.__early,
      frame_api: typeof frame.contentWindow.__SHELL__,
      frame_ipc: typeof frame.contentWindow.__SHELL_IPC__,
      frame_init: typeof frame.contentWindow.__TEST_INIT,
      own_keys: Object.keys(window).filter((k) => k.indexOf('SHELL') >= 0),
      modules: ['app', 'window', 'webview', 'path', 'resources', 'image', 'menu', 'tray', 'event']
          .filter((m) => typeof window.__SHELL__[m] !== 'object'),
      title_fn: typeof window.__SHELL__.window.title,
    };
  )js");
  // The init script runs after the page API, so it sees the API too.
  EXPECT_EQ(got["early"],
            nlohmann::json::parse(R"({"api":"object","invoke":"function","init":"object"})"));
  // The type names are compared as strings: typeof gives "undefined" for a missing global without
  // throwing, so the frame needs no guards. The third check shows that the window's init script
  // stays out of frames as well.
  EXPECT_EQ(got["frame_api"], "undefined");
  EXPECT_EQ(got["frame_ipc"], "undefined");
  EXPECT_EQ(got["frame_init"], "undefined");
  // The API global itself has SHELL in its name, so an empty list means that it exists but is not
  // enumerable: a page that loops over its window's properties does not come across it.
  EXPECT_EQ(got["own_keys"], nlohmann::json::array());
  EXPECT_EQ(got["modules"], nlohmann::json::array());
  EXPECT_EQ(got["title_fn"], "function");
}

// Every way a page script might reach the invoke key: the window's properties, the page
// API's members and their source text, and getters a page plants on Object.prototype that
// the request's own objects would run into. A candidate is any 32-hex-digit text; each one
// found is tried as a key, so a real leak also shows as an answered request. Both carriers.
TEST(PageApi, TheInvokeKeyIsOutOfReachOfPageScripts) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // scan reads property descriptors instead of values, so it runs no getter but does search the
  // getter's source text. Strings and function sources are searched even at depth 0; depth limits
  // only the descent into members, and seen stops cycles. The planted getters are deleted in
  // finally, before anything is scanned, and their objects are scanned first, so from_traps counts
  // what they alone gave away. Each candidate gets 3 seconds to be answered, since a request with
  // a wrong key may get no reply.
  auto got = s->js("main", R"js(
    const keyLike = /[0-9a-f]{32}/;
    const candidates = new Set();
    const scan = (value, depth, seen) => {
      if (typeof value === 'string') {
        const m = value.match(keyLike);
        if (m) candidates.add(m[0]);
        return;
      }
      if (typeof value === 'function') {
        scan(Function.prototype.toString.call(value), depth, seen);
      }
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return;
      if (depth === 0 || seen.has(value)) return;
      seen.add(value);
      for (const name of Reflect.ownKeys(value)) {
        let inner;
        try {
          const d = Object.getOwnPropertyDescriptor(value, name);
          inner = d && ('value' in d ? d.value : d.get);
        } catch (e) { continue; }
        scan(inner, depth - 1, seen);
      }
    };

    // Traps on what fetch reads from its init and headers objects.
    const trapped = [];
    const names = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive',
                   'method', 'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy',
                   'signal', 'window', Symbol.iterator];
    for (const name of names) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true, get() { trapped.push(this); return undefined; }});
    }
    let answered, by_message;
    try {
      answered = await settle(invoke('echo', {probe: 1}));
      await settle(invoke('echo', new Uint8Array([1])));
      // The same on the other carrier.
      await invoke('block_fetch');
      by_message = await settle(invoke('echo', {probe: 2}));
      await settle(invoke('echo', new Uint8Array([2])));
    } finally {
      for (const name of names) delete Object.prototype[name];
    }
    for (const object of trapped) scan(object, 3, new Set());
    const fromTraps = candidates.size;

    scan(window.__SHELL__, 4, new Set());
    for (const name of Object.getOwnPropertyNames(window)) {
      let value;
      try { value = window[name]; } catch (e) { continue; }
      if (typeof value === 'string') scan(value, 0, new Set());
    }
    scan(document.documentElement.outerHTML, 0, new Set());

    let accepted = 0;
    for (const key of candidates) {
      const reply = window.webkit.messageHandlers.shellIpc.postMessage(
          {cmd: 'echo', key, json: '{}'});
      const late = new Promise((r) => setTimeout(() => r('no answer'), 3000));
      if ((await Promise.race([reply.then(() => 'answered', () => 'rejected'), late])) ===
          'answered') accepted++;
    }
    return {answered, by_message, from_traps: fromTraps, candidates: candidates.size, accepted};
  )js");
  // These two replies show that requests really went out on both carriers while the getters were
  // planted. Without them, the zero counts below could simply mean that no request was ever built.
  EXPECT_EQ(got["answered"]["ok"]["json"], nlohmann::json::parse(R"({"probe":1})"));
  EXPECT_EQ(got["by_message"]["ok"]["json"], nlohmann::json::parse(R"({"probe":2})"));
  EXPECT_EQ(got["from_traps"], 0);
  EXPECT_EQ(got["candidates"], 0);
  // With no candidates the trial loop has nothing to send and this is 0 too. If candidates were
  // found, it tells a working key (above 0) from an unrelated text of 32 hex digits.
  EXPECT_EQ(got["accepted"], 0);
}

// Two pages and one native listener subscribe to the same event, then four emits go out from one
// page in a fixed order. Numbered payloads show which emit reached which listener and in what
// order.
TEST(Events, NativeAndPageEmitsReachEveryListeningPage) {
  auto s = open_session();
  ASSERT_TRUE(s);
  auto opened = s->js("main",
                      "return await invoke('open_window', "
                      "{label: 'second', url: '" +
                          s->server->url(kHost, "/t/second") + "'});");
  EXPECT_EQ(opened, "second");
  const std::string listen = R"js(
    window.__seen = [];
    await window.__SHELL__.event.listen('test://ping', (e) => window.__seen.push(e.payload));
    return true;
  )js";
  // Both pages and the native side must be listening before the first emit, because the exact
  // lists expected below include the very first payload.
  EXPECT_EQ(s->js("main", listen), true);
  EXPECT_EQ(s->js("second", listen), true);
  // The command resolves with null, which js() also returns for a failed run, so the promise is
  // mapped to true to tell the two apart.
  EXPECT_EQ(s->js("main",
                  "return await invoke('listen_native', "
                  "{event: 'test://ping'}).then(() => true);"),
            true);

  // Payloads 1 and 2 go to everyone, 0 goes to an event with no listener, and 3 is aimed at the
  // second window. Each emit is awaited before the next, which fixes the order that the lists
  // below rely on.
  s->js("main", R"js(
    await invoke('emit_native', {event: 'test://ping', payload: {n: 1}});
    await window.__SHELL__.event.emit('test://ping', {n: 2});
    await window.__SHELL__.event.emit('test://other', {n: 0});
    await window.__SHELL__.event.emit_to('second', 'test://ping', {n: 3});
    return null;
  )js");
  // Polls for up to 50 x 100 ms = 5 seconds until three payloads are in. The main page should get
  // just two, so there the loop runs its full time, which also gives a stray third payload time to
  // show up.
  const std::string seen = R"js(
    for (let i = 0; i < 50 && window.__seen.length < 3; i++) await new Promise((r) => setTimeout(r, 100));
    return window.__seen;
  )js";
  EXPECT_EQ(s->js("second", seen), nlohmann::json::parse(R"([{"n":1},{"n":2},{"n":3}])"));
  auto main_seen = s->js("main", seen);
  EXPECT_EQ(main_seen, nlohmann::json::parse(R"([{"n":1},{"n":2}])"));
  // The native listener gets the emit aimed at the second window too. The text must match the
  // compact form of dump(), with no spaces inside the braces.
  auto native = s->app->wait_for_stdout_line("NATIVE test://ping {\"n\":3}");
  EXPECT_TRUE(native.ok()) << s->app->stdout_text();

  // After unlisten the page gets nothing more.
  auto after = s->js("main", R"js(
    const stop = await window.__SHELL__.event.listen('test://late', () => window.__seen.push('late'));
    await stop();
    await invoke('emit_native', {event: 'test://late', payload: null});
    await new Promise((r) => setTimeout(r, 500));
    return window.__seen.length;
  )js");
  // The two pings from before are still in the list. A late event delivered after stop() would
  // have pushed a third entry and made this 3.
  EXPECT_EQ(after, 2);
}

TEST(LocalPages, ServedFromAssetsWithTheLookupFallbacks) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // The url is both what the window is opened on and the address the page must report; page is the
  // name of the asset that must have been served for it.
  struct Case {
    const char* label;
    const char* url;
    const char* page;
  };
  // The test program's asset lookup knows exact file names only, so the last three rows depend on
  // the framework trying others: /sub finds /sub.html, /dir finds /dir/index.html, and an unknown
  // path ends at /index.html.
  const Case cases[] = {
      {"l-root", "shell://localhost/", "index"},
      {"l-exact", "shell://localhost/sub.html", "sub"},
      {"l-name", "shell://localhost/sub", "sub"},
      {"l-folder", "shell://localhost/dir", "dir-index"},
      {"l-missing", "shell://localhost/no/such/page", "index"},
  };
  // All windows are opened first and the reports are read afterwards, so the reports may arrive in
  // any order. Each is found by its address, not by its position.
  for (const Case& c : cases) {
    s->js("main", std::string("return await invoke('open_window', {label: '") + c.label +
                      "', url: '" + c.url + "'});");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The closing quote is part of the search text: without it, the address ending in /sub would
    // also match the report of /sub.html. The address stays as requested even when a fallback file
    // is served, so /no/such/page is reported together with page index.
    auto line = s->app->wait_for_stdout_line(std::string("\"href\":\"") + c.url + "\"");
    ASSERT_TRUE(line.ok()) << s->app->stdout_text() << s->app->stderr_text();
    EXPECT_NE(line->find(std::string("\"page\":\"") + c.page + "\""), std::string::npos) << *line;
  }
}

TEST(Windows, BuiltAsAskedFromAnyThreadWithLabelsKeptUnique) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // The third call asks for a label that is already taken. settle turns the rejection into a
  // value, so the error text can be compared instead of failing the script.
  auto got = s->js("main", R"js(
    return {
      probe: await invoke('window_probe'),
      url: await invoke('current_url'),
      again: await settle(invoke('open_window', {label: 'main', url: location.href})),
    };
  )js");
  EXPECT_EQ(got["probe"]["maximized"], true);
  EXPECT_EQ(got["probe"]["has_icon"], true);
  EXPECT_EQ(got["probe"]["title"], "framework test");
  EXPECT_EQ(got["url"], s->server->url(kHost, "/t/main"));
  EXPECT_EQ(got["again"]["err"], "a window with the label `main` already exists");

  // This window is built on a worker by the open_window command, with a size and title fixed
  // there: 640 x 480 and "extra " plus the label. It is not maximized, so the probe can see the
  // size asked for.
  auto second = s->js("main",
                      "return await invoke('open_window', "
                      "{label: 'second', url: '" +
                          s->server->url(kHost, "/t/second") + "'});");
  EXPECT_EQ(second, "second");
  auto probe = s->js("second", "return await invoke('window_probe');");
  EXPECT_EQ(probe["maximized"], false);
  EXPECT_EQ(probe["width"], 640);
  EXPECT_EQ(probe["height"], 480);
  EXPECT_EQ(probe["title"], "extra second");
  auto focus = s->app->wait_for_stdout_line("FOCUS second 1");
  EXPECT_TRUE(focus.ok()) << s->app->stdout_text();
}

TEST(Windows, TheProcessEndsWithTheRequestedCode) {
  struct Case {
    const char* code;
    int status;
  };
  // Closing the last window ends with 0; an exit request with its own code.
  const Case cases[] = {
      {"window.__SHELL__.core.invoke('close_window')", 0},
      {"window.__SHELL__.core.invoke('exit', {code: 3})", 3},
  };
  // Each case needs a session of its own, because the process under test is gone at the end of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto s = open_session();
    ASSERT_TRUE(s);
    // The page may be gone before its answer is collected: the exit status is what counts.
    (void)s->server->run_js("main", std::string(c.code) + "; return null;",
                            std::chrono::seconds(3));
    auto status = s->app->wait_for_exit(std::chrono::seconds(15));
    ASSERT_TRUE(status.has_value()) << s->app->stderr_text();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, c.status);
  }
}

}  // namespace

namespace {

using framework_e2e::kHost;
using framework_e2e::open_session;

TEST(Windows, OperationsFromAWorkerReachTheWindow) {
  auto s = open_session();
  ASSERT_TRUE(s);
  // One probed property per step. A size request changes two, so it appears twice, once for width
  // and once for height.
  struct Step {
    const char* op;
    const char* key;
    nlohmann::json expected;
  };
  // In order: each step starts from the state the one before left.
  const Step steps[] = {
      {"unmaximize", "maximized", false},
      {"size", "width", 700},
      {"size", "height", 500},
      {"maximize", "maximized", true},
      {"unmaximize", "maximized", false},
      {"fullscreen", "fullscreen", true},
      {"unfullscreen", "fullscreen", false},
      {"frameless", "decorated", false},
      {"framed", "decorated", true},
      {"hide", "visible", false},
      {"show", "visible", true},
  };
  // The script compares JSON texts: for maximized the expected value false is pasted in as 'false'
  // and compared with JSON.stringify(probe['maximized']). Window state changes arrive some time
  // after the request, so it polls up to 40 x 100 ms = 4 seconds, then returns a last probe for
  // the failure message.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.op) + " " + step.key);
    auto got = s->js("main", std::string(R"js(
      await invoke('window_op', {op: ')js") +
                                 step.op + R"js('});
      for (let i = 0; i < 40; i++) {
        const probe = await invoke('window_probe');
        if (JSON.stringify(probe[')js" +
                                 step.key + R"js(']) === ')js" + step.expected.dump() +
                                 R"js(') return probe;
        await new Promise((r) => setTimeout(r, 100));
      }
      return await invoke('window_probe');
    )js");
    EXPECT_EQ(got[step.key], step.expected) << got.dump();
  }
  // Centred on the 7680 x 4320 screen.
  auto centred = s->js("main", R"js(
    await invoke('window_op', {op: 'center'});
    await new Promise((r) => setTimeout(r, 500));
    return await invoke('window_probe');
  )js");
  // The window is still 700 x 500 from the size steps, so adding 350 and 250 turns its corner into
  // its centre. For x that means 3840 - 350 = 3490, give or take 40 pixels.
  EXPECT_NEAR(centred["x"].get<int>() + 350, 3840, 40) << centred.dump();
  EXPECT_NEAR(centred["y"].get<int>() + 250, 2160, 60) << centred.dump();
}

TEST(Windows, ClearingBrowsingDataThenLoadingGivesAFreshPage) {
  auto s = open_session();
  ASSERT_TRUE(s);
  s->js("main",
        "localStorage.setItem('kept', 'yes'); document.cookie = 'c=1; path=/'; return null;");
  // Proves that the value was stored, so that a null further down means it was cleared and not
  // that it was never written.
  EXPECT_EQ(s->js("main", "return localStorage.getItem('kept');"), "yes");
  // Later, so that this call's answer leaves before the page goes.
  s->js("main", "setTimeout(() => invoke('reset_page', {url: '" +
                    s->server->url(kHost, "/t/third") + "'}), 100); return null;");
  // The same window now shows a page that answers as driver "third". It is on the same host as the
  // first page, so it would still see the old storage and cookie if they had not been cleared.
  auto got =
      s->js("third", "return {kept: localStorage.getItem('kept'), cookie: document.cookie};");
  EXPECT_EQ(got["kept"], nullptr);
  EXPECT_EQ(got["cookie"], "");
  // The committed address follows the load.
  EXPECT_EQ(s->js("third", "return await invoke('current_url');"),
            s->server->url(kHost, "/t/third"));
}

// Needs no fixture server: the setup hook fails before it builds a window, so the start address is
// not loaded.
TEST(App, AFailedSetupHookEndsTheProcessWithItsErrorAndNoWindow) {
  fixtures::AppOptions options;
  options.exe = FRAMEWORK_TEST_APP;
  options.args = {"https://app.zelto.example/t/main", "--fail-setup"};
  auto app = fixtures::AppProcess::start(options);
  ASSERT_TRUE(app.ok()) << app.error();
  auto status = (*app)->wait_for_exit(std::chrono::seconds(15));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_NE(status->code, 0);
  // The whole of standard error is compared, so any further line from the program also fails the
  // test. The part after the last colon is the hook's own text.
  EXPECT_EQ((*app)->stderr_lines(),
            std::vector<std::string>{
                "Failed to setup app: error encountered during setup hook: no window today"});
}

}  // namespace
