// The sign-in calls over real HTTPS against the fixture server on 127.0.0.1:443.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "connect_proxy.h"
#include "desktop-shell/shared-signin/src/net/net.h"
#include "raw_tls_server.h"
#include "test_server.h"

namespace shared_signin {
namespace {

using Clock = std::chrono::steady_clock;
using fixtures::Reply;
using fixtures::Request;

const std::string kAccess = "access-token-value";
const std::string kTicket = "ticket-0123456789";

using testing::seconds_since;

std::unique_ptr<fixtures::FixtureServer> start_server() {
  return testing::start_fixture_server();
}

Reply reply(int status, std::string body) {
  Reply r = fixtures::text_reply(std::move(body), status);
  r.content_type = "application/json";
  return r;
}

std::string kind_name(const support::Result<std::string, NetErrorKind>& r) {
  if (r) return "ok";
  switch (r.error()) {
    case NetErrorKind::rejected:
      return "rejected";
    case NetErrorKind::unavailable:
      return "unavailable";
    case NetErrorKind::bad_reply:
      return "bad_reply";
  }
  return "?";
}

TEST(SigninHttp, TicketCallUsesTheRequestForm) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  auto client = signin_client();
  auto ticket = request_ticket(*client, kAccess);
  ASSERT_TRUE(ticket) << kind_name(ticket);
  EXPECT_TRUE(*ticket == kTicket);

  auto seen = server->requests();
  ASSERT_EQ(seen.size(), 1u);
  const Request& r = seen[0];
  EXPECT_EQ(r.host, settings::kAppHost);
  EXPECT_EQ(r.target, "/api/sso/ticket");
  EXPECT_EQ(r.body, "{\"panel\":\"tiko-desktop\"}");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("User-Agent"), "ZeltoDesktop-Signin/0.1.0");
  EXPECT_EQ(r.header("Accept"), "*/*");
  EXPECT_FALSE(r.has_header("Accept-Encoding"));
  EXPECT_TRUE(r.header("Authorization") == "Bearer " + kAccess);

  // The token goes out as given, untrimmed.
  server->clear_requests();
  ASSERT_TRUE(request_ticket(*client, " " + kAccess));
  EXPECT_TRUE(server->requests().at(0).header("Authorization") == "Bearer  " + kAccess);
}

TEST(SigninHttp, StatusesAndBodiesAreClassified) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {401, "{}", "rejected"},
      {403, "{\"ticket\":\"" + kTicket + "\"}", "rejected"},
      {400, "{}", "unavailable"},
      {402, "{}", "unavailable"},
      {404, "{}", "unavailable"},
      {429, "{}", "unavailable"},
      {500, "{}", "unavailable"},
      {503, "{\"ticket\":\"" + kTicket + "\"}", "unavailable"},
      {200, "", "bad_reply"},
      {200, "{\"ticket\":\"" + kTicket + "\"} x", "bad_reply"},
      {200, "{\"ticket\":\"" + kTicket.substr(0, 15) + "\"}", "bad_reply"},
      {200, "{\"ticket\":\"" + kTicket.substr(0, 16) + "\"}", "ok"},
      {200, "{\"ticket\":1234567890123456789}", "bad_reply"},
      {200, "{\"Ticket\":\"" + kTicket + "\"}", "bad_reply"},
      {200, "[\"" + kTicket + "\"]", "bad_reply"},
      {200, "null", "bad_reply"},
      {200, " \r\n\t{\"other\":1,\"ticket\":\"" + kTicket + "\"}\n ", "ok"},
      {201, "{\"ticket\":\"" + kTicket + "\"}", "ok"},
  };
  auto server = start_server();
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    server->route("POST", "/api/sso/ticket",
                  [&c](const Request&) { return reply(c.status, c.body); });
    auto client = signin_client();
    EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), c.expected) << "row " << row;
  }
}

TEST(SigninHttp, ClientSessionCallAndItsShapes) {
  struct Case {
    std::string body;
    bool ok;
  };
  const std::string tokens = ",\"token\":\"web\",\"refreshToken\":\"refresh-0123456789\"";
  const Case cases[] = {
      {"{\"user\":{\"id\":\"u-1\"}" + tokens + "}", true},
      {"{\"user\":{\"id\":\"u-1\"},\"token\":\"\",\"refreshToken\":\"\"}", true},
      {"{\"user\":{\"id\":\"not/checked here\"}" + tokens + "}", true},
      {"{\"user\":{\"id\":\"\"}" + tokens + "}", false},
      {"{\"user\":{\"id\":42}" + tokens + "}", false},
      {"{\"user\":\"u-1\"" + tokens + "}", false},
      {"{\"user\":{\"id\":\"u-1\"},\"refreshToken\":\"r\"}", false},
      {"{\"user\":{\"id\":\"u-1\"},\"token\":\"t\"}", false},
      {"{\"user\":{\"id\":\"u-1\"},\"token\":1,\"refreshToken\":\"r\"}", false},
      {"[]", false},
  };
  auto server = start_server();
  for (size_t row = 0; row < std::size(cases); ++row) {
    server->route("POST", "/api/sso/client-session",
                  [&](const Request&) { return reply(200, cases[row].body); });
    auto client = signin_client();
    auto session = exchange_ticket(*client, " " + kTicket);
    ASSERT_EQ(session.ok(), cases[row].ok) << "row " << row;
    if (!session) {
      EXPECT_EQ(session.error(), NetErrorKind::bad_reply);
    }
  }
  auto last = server->requests().back();
  EXPECT_TRUE(last.body == "{\"ticket\":\" " + kTicket + "\"}");  // unchanged, untrimmed
  EXPECT_FALSE(last.has_header("Authorization"));
  EXPECT_EQ(last.header("Content-Type"), "application/json");

  server->route("POST", "/api/sso/client-session", [&](const Request&) {
    return reply(200, "{\"user\":{\"id\":\"u-1\"}" + tokens + "}");
  });
  auto client = signin_client();
  auto session = exchange_ticket(*client, kTicket);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->user_id, "u-1");
  EXPECT_TRUE(session->token == "web");
  EXPECT_TRUE(session->refresh_token == "refresh-0123456789");
}

TEST(SigninHttp, BodyTrickledPastItsDeadlineIsABadReply) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket", [](const Request&) {
    Reply r = reply(200, "{\"ticket\":\"" + kTicket + "\"}          ");
    r.trickle_bytes = 1;
    r.trickle_every = std::chrono::milliseconds(400);  // about 15 s for the whole body
    return r;
  });
  auto client = signin_client();
  auto start = Clock::now();
  auto ticket = request_ticket(*client, kAccess);
  double waited = seconds_since(start);
  EXPECT_EQ(kind_name(ticket), "bad_reply");
  EXPECT_GE(waited, 7.9);
  EXPECT_LT(waited, 10.0);
}

TEST(SigninHttp, NoAnswerIsUnavailableAfterTheRequestTimeout) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket", [](const Request&) {
    Reply r = reply(200, "{\"ticket\":\"" + kTicket + "\"}");
    r.delay = std::chrono::seconds(20);
    return r;
  });
  auto client = signin_client();
  auto start = Clock::now();
  auto ticket = request_ticket(*client, kAccess);
  double waited = seconds_since(start);
  EXPECT_EQ(kind_name(ticket), "unavailable");
  EXPECT_GE(waited, 7.9);
  EXPECT_LT(waited, 10.0);
}

TEST(SigninHttp, BadHeaderValueFailsBeforeAnythingIsSent) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  auto client = signin_client();
  const std::string bad_values[] = {kAccess + "\n", "a\rb", std::string("a\0b", 3), "a\x7f"};
  for (const std::string& bad : bad_values) {
    auto start = Clock::now();
    EXPECT_EQ(kind_name(request_ticket(*client, bad)), "unavailable");
    EXPECT_LT(seconds_since(start), 0.5);
  }
  EXPECT_TRUE(server->requests().empty());
  // A tab is a legal header byte.
  EXPECT_EQ(kind_name(request_ticket(*client, "a\tb")), "ok");
}

TEST(SigninHttp, RedirectsAreFollowedUpToTen) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket", [](const Request&) {
    Reply r = reply(307, "");
    r.headers = {{"Location", "/hop/1"}};
    return r;
  });
  server->route("POST", "/hop/*", [](const Request& r) {
    int hop = std::stoi(r.path.substr(5));
    if (hop == 3) return reply(200, "{\"ticket\":\"" + kTicket + "\"}");
    Reply next = reply(308, "");
    next.headers = {{"Location", "/hop/" + std::to_string(hop + 1)}};
    return next;
  });
  auto client = signin_client();
  auto ticket = request_ticket(*client, kAccess);
  ASSERT_TRUE(ticket) << kind_name(ticket);
  auto seen = server->requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.back().body, "{\"panel\":\"tiko-desktop\"}");  // 307 and 308 keep the POST

  // 302 turns the POST into a GET, as browsers do.
  server->route("*", "/hop/*", [](const Request& r) {
    Reply next = reply(302, "");
    next.headers = {{"Location", "/hop/" + std::to_string(std::stoi(r.path.substr(5)) + 1)}};
    return next;
  });
  server->clear_requests();
  EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), "unavailable");
  EXPECT_EQ(server->requests().size(), 11u);  // the first request and ten redirects
}

TEST(SigninHttp, ProxyFromTheEnvironmentIsUsed) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  for (const char* variable : {"HTTPS_PROXY", "https_proxy"}) {
    testing::ConnectProxy proxy;
    setenv(variable, proxy.url().c_str(), 1);
    auto client = signin_client();
    auto ticket = request_ticket(*client, kAccess);
    unsetenv(variable);
    ASSERT_TRUE(ticket) << variable << ": " << kind_name(ticket);
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{std::string(settings::kAppHost) + ":443"})
        << variable;
  }
  EXPECT_EQ(server->requests().size(), 2u);
}

TEST(SigninHttp, TokenIsSentUntrimmedByteForByte) {
  std::string head;
  {
    testing::RawTlsServer server("{\"ticket\":\"" + kTicket + "\"}");
    auto client = signin_client();
    auto ticket = request_ticket(*client, " " + kAccess + " ");
    ASSERT_TRUE(ticket) << kind_name(ticket);
    head = server.head();
  }
  EXPECT_TRUE(head.find("\r\nAuthorization: Bearer  " + kAccess + " \r\n") != std::string::npos);
  EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos);
  EXPECT_NE(head.find("\r\nUser-Agent: ZeltoDesktop-Signin/0.1.0\r\n"), std::string::npos);
}

TEST(SigninHttp, NoServerIsUnavailable) {
  auto client = signin_client();
  auto start = Clock::now();
  EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), "unavailable");
  EXPECT_LT(seconds_since(start), 5.0);
}

}  // namespace
}  // namespace shared_signin
