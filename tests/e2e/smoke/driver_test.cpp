// The fixture server and its page driver, against a real WebKitGTK page in the sandbox.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "build_settings.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"

namespace {

using namespace std::chrono_literals;
using fixtures::FixtureServer;
using nlohmann::json;

// Sends code to pages in a real browser and checks what comes back: values, thrown texts, pushes
// and the requests the server logged. SetUp serves two pages on two hosts, and open() starts the
// browser on the addresses a test picks. A page is then addressed by its driver label, which /one
// takes from its query string and /two from the page itself. Routes that a page will fetch are
// registered before the fetch is sent.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = FixtureServer::start();
    ASSERT_TRUE(started.ok()) << started.error();
    server = std::move(started.value());
    // Filled in before the pages are registered, since the second one lives on a subdomain of it.
    domain = settings::kPlatformDomain;
    server->page(settings::kAppHost, "/one", fixtures::driver_page("One", "<p id=p>one</p>"));
    server->page("a." + domain, "/two", fixtures::driver_page("Two", "", "second"));
  }

  // Starts the browser without waiting for a page to register. The first run_js after it allows 30
  // seconds, which covers loading as well.
  void open(std::vector<std::string> urls) {
    fixtures::AppOptions options;
    options.exe = SMOKE_BROWSER;
    options.args = std::move(urls);
    auto started = fixtures::AppProcess::start(options);
    ASSERT_TRUE(started.ok()) << started.error();
    browser = std::move(started.value());
  }

  std::unique_ptr<FixtureServer> server;
  // Declared after server, so the browser is closed before the server it is connected to.
  std::unique_ptr<fixtures::AppProcess> browser;
  std::string domain;
};

TEST_F(Driver, RunsCodeAndAnswersValuesOrThrownText) {
  open({server->url(settings::kAppHost, "/one?driver=first")});
  // value is compared when ok is true and error when it is false; the other one is just a filler.
  struct Case {
    const char* code;
    bool ok;
    json value;
    const char* error;
  };
  // The code runs as the body of an async function, so await and return work at its top level. A
  // body that returns nothing answers null. A thrown string arrives unchanged, while an Error
  // arrives with its name in front: TypeError('bad thing') becomes "TypeError: bad thing".
  const Case cases[] = {
      {"return document.title;", true, "One", ""},
      {"return 1 + 2;", true, 3, ""},
      {"", true, nullptr, ""},
      {"return {a: [1, 'x'], b: null};", true, json{{"a", {1, "x"}}, {"b", nullptr}}, ""},
      {"return await new Promise(r => setTimeout(() => r('late'), 50));", true, "late", ""},
      {"return location.protocol + '//' + location.host;", true,
       std::string("https://") + settings::kAppHost, ""},
      {"throw 'plain text';", false, nullptr, "plain text"},
      {"throw new TypeError('bad thing');", false, nullptr, "TypeError: bad thing"},
      {"await Promise.reject('rejected');", false, nullptr, "rejected"},
      {"return document.getElementById('p').textContent", true, "one", ""},
  };
  for (const auto& c : cases) {
    auto result = server->run_js("first", c.code, 30s);
    // This has to be fatal: the lines below read the value or the error, and just one of them
    // exists.
    ASSERT_EQ(result.ok(), c.ok) << c.code << ": "
                                 << (result.ok() ? result->dump() : result.error());
    if (c.ok) {
      EXPECT_EQ(*result, c.value) << c.code;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.code;
    }
  }
}

TEST_F(Driver, TellsPagesApartAndCollectsPushesInOrder) {
  open({server->url(settings::kAppHost, "/one?driver=first"), server->url("a." + domain, "/two")});
  auto one = server->run_js("first", "return location.host;", 30s);
  auto two = server->run_js("second", "return location.host;", 30s);
  ASSERT_TRUE(one.ok()) << one.error();
  ASSERT_TRUE(two.ok()) << two.error();
  EXPECT_EQ(*one, settings::kAppHost);
  EXPECT_EQ(*two, "a." + domain);
  // One page may hold the label, and the size check also guards the index on the next line.
  ASSERT_EQ(server->drivers("second").size(), 1u);
  EXPECT_EQ(server->drivers("second")[0].href, "https://a." + domain + "/two");

  // The script returns without awaiting its pushes, so the test waits for their number before it
  // looks at them.
  auto sent = server->run_js("second",
                             "for (let i = 0; i < 5; i++) __driver.push('seen', {i});"
                             "__driver.push('other', 'x'); return true;");
  ASSERT_TRUE(sent.ok()) << sent.error();
  auto seen = server->wait_for_pushes("seen", 5);
  ASSERT_TRUE(seen.ok()) << seen.error();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((*seen)[i].value, (json{{"i", i}}));
    EXPECT_EQ((*seen)[i].label, "second");
  }
  auto other = server->wait_for_pushes("other", 1);
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ((*other)[0].value, "x");
  // Still five: the push on the other channel is not counted here, and nothing came twice.
  EXPECT_EQ(server->pushes("seen").size(), 5u);

  // No page will ever carry this label, so the short limit keeps the wait for the error small.
  auto missing = server->run_js("nobody", "return 1;", 300ms);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("no page with driver 'nobody'"), std::string::npos);
}

TEST_F(Driver, ScriptedRoutesSeeTheRequestAndShapeTheReply) {
  // The handler returns what it was given, which shows the page how the server understood the
  // request. The unusual 201 proves that the scripted status gets through.
  server->route("POST", "/api/echo", [](const fixtures::Request& r) {
    return fixtures::json_reply({{"host", r.host},
                                 {"body", r.body},
                                 {"q", r.param("q")},
                                 {"type", r.header("content-type")}},
                                201);
  });
  server->route("GET", "/slow/*", [](const fixtures::Request&) {
    fixtures::Reply reply = fixtures::text_reply(std::string(10000, 'z'));
    reply.delay = 100ms;
    // The 10000 bytes go out in ten pieces of 1000, 10 ms apart, after the initial delay of 100
    // ms.
    reply.trickle_bytes = 1000;
    reply.trickle_every = 10ms;
    return reply;
  });
  open({server->url(settings::kAppHost, "/one?driver=first")});
  auto echoed = server->run_js("first",
                               "const r = await fetch('/api/echo?q=%C3%A9', {method: 'POST',"
                               " headers: {'Content-Type': 'text/x-test'}, body: 'hello'});"
                               "return [r.status, await r.json()];",
                               30s);
  ASSERT_TRUE(echoed.ok()) << echoed.error();
  // The parameter arrives decoded, %C3%A9 as the two bytes of one UTF-8 letter, while the logged
  // query checked further down keeps its escapes.
  EXPECT_EQ(*echoed, (json{201,
                           {{"host", settings::kAppHost},
                            {"body", "hello"},
                            {"q", "\xc3\xa9"},
                            {"type", "text/x-test"}}}));
  auto logged = server->wait_for_request("POST", "/api/echo");
  ASSERT_TRUE(logged.ok()) << logged.error();
  EXPECT_EQ(logged->query, "q=%C3%A9");
  EXPECT_EQ(logged->body, "hello");
  // The same header is written in three ways in this test, so the lookup must ignore case.
  EXPECT_EQ(logged->header("CONTENT-TYPE"), "text/x-test");
  // The browser does not send these. cpp-httplib adds them to the headers of a request it
  // receives, and the log should hold just what came over the wire.
  for (const char* pseudo : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"})
    EXPECT_FALSE(logged->has_header(pseudo)) << pseudo;

  auto slow = server->run_js("first", "return (await (await fetch('/slow/x')).text()).length;");
  ASSERT_TRUE(slow.ok()) << slow.error();
  // The full length shows that the page got all the pieces of the slow reply.
  EXPECT_EQ(*slow, 10000);
  auto missing = server->run_js("first", "return (await fetch('/nothing/here')).status;");
  ASSERT_TRUE(missing.ok()) << missing.error();
  // fetch does not reject on a 404, so the status of a path without a route can be read as a plain
  // value.
  EXPECT_EQ(*missing, 404);
}

}  // namespace
