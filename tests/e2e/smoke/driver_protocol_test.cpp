// The driver's protocol seen from a stand-in page that loses answers: a job is sent again until
// a poll shows it arrived, and a result or push that comes twice counts once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "build_settings.h"
#include "tests/fixtures/fixture_server.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Plays the page's side of the driver protocol by hand, which lets a test lose an answer or repeat
// a message at will. The page registers for an id, polls for jobs and posts results and pushes
// over TLS, while run_js blocks on another thread until its job is answered. The 'last' field of a
// poll names the last job that arrived, and that is what lets the server move on to the next one.
// The second test needs no page and checks the errors of servers that cannot start.
struct FakePage {
  httplib::SSLClient client{settings::kAppHost, 443};
  FakePage() {
    client.set_ca_cert_path(std::getenv("ZELTO_TEST_CA"));
    client.enable_server_certificate_verification(true);
  }
  // [status, parsed body]
  std::pair<int, json> post(const std::string& path, const json& body) {
    auto reply = client.Post(path.c_str(), body.dump(), "application/json");
    // A status of -1 means there was no HTTP reply at all, so the caller's check for 200 fails
    // with a telling number.
    if (!reply) return {-1, json()};
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing.
    return {reply->status, json::parse(reply->body, nullptr, false)};
  }
};

TEST(DriverProtocol, JobsAreSentAgainUntilAcknowledgedAndAnswersCountOnce) {
  auto server = fixtures::FixtureServer::start();
  ASSERT_TRUE(server.ok()) << server.error();
  FakePage page;
  auto [status, registered] = page.post("/__driver/register", {{"label", "fake"}});
  ASSERT_EQ(status, 200);
  int id = registered["id"];

  // run_js blocks until the page answers, so it needs its own thread. Without launch::async it
  // could be deferred until get(), and the poll below would wait for a job that nobody had queued.
  auto first =
      std::async(std::launch::async, [&] { return (*server)->run_js("fake", "return 1;", 20s); });
  // This poll may arrive before run_js has queued its job, so the server has to hold it until
  // there is one.
  auto [s1, job1] = page.post("/__driver/poll", {{"id", id}, {"last", 0}});
  ASSERT_EQ(s1, 200);
  EXPECT_EQ(job1["code"], "return 1;");
  // The page never saw that answer: the same job comes again.
  auto [s2, again] = page.post("/__driver/poll", {{"id", id}, {"last", 0}});
  ASSERT_EQ(s2, 200);
  EXPECT_EQ(again["job"], job1["job"]);

  for (int i = 0; i < 2; ++i)
    page.post("/__driver/result", {{"id", id}, {"job", job1["job"]}, {"ok", true}, {"value", 7}});
  auto answer = first.get();
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, 7);

  // Once a poll names it as arrived, the next job is the new one.
  auto second = std::async(std::launch::async, [&] {
    // A '#' and the id address one registered page, where the first call went by label.
    return (*server)->run_js("#" + std::to_string(id), "return 2;", 20s);
  });
  auto [s3, job2] = page.post("/__driver/poll", {{"id", id}, {"last", job1["job"]}});
  ASSERT_EQ(s3, 200);
  EXPECT_EQ(job2["code"], "return 2;");
  page.post("/__driver/result",
            {{"id", id}, {"job", job2["job"]}, {"ok", false}, {"error", "thrown text"}});
  auto failed = second.get();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "thrown text");

  // Five posts carry three different sequence numbers, so three pushes with the values 1, 2 and 3
  // must remain. Each post waits for its reply, so all five are in before the count is checked.
  for (int seq : {1, 1, 2, 2, 3})
    page.post("/__driver/push", {{"id", id},
                                 {"token", "page-a"},
                                 {"seq", seq},
                                 {"label", "fake"},
                                 {"channel", "c"},
                                 {"value", seq}});
  auto pushed = (*server)->wait_for_pushes("c", 3);
  ASSERT_TRUE(pushed.ok()) << pushed.error();
  ASSERT_EQ(pushed->size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*pushed)[i].value, i + 1);
}

TEST(DriverProtocol, ASecondServerOnThePortFailsWithAReadableError) {
  auto first = fixtures::FixtureServer::start();
  ASSERT_TRUE(first.ok()) << first.error();
  // The first server is still in scope and holds the port.
  auto second = fixtures::FixtureServer::start();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "fixture server: cannot listen on 127.0.0.1:443");

  fixtures::ServerOptions no_cert;
  no_cert.cert = "/nonexistent/cert.pem";
  no_cert.key = "/nonexistent/key.pem";
  // Port 0 lets the system choose a free port. The failure is then about the certificate and not
  // about 443, which the first server still holds.
  no_cert.port = 0;
  auto broken = fixtures::FixtureServer::start(no_cert);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(),
            "fixture server: cannot load /nonexistent/cert.pem / /nonexistent/key.pem");
}

}  // namespace
