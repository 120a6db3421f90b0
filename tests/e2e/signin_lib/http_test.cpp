// The sign-in calls over real HTTPS against the fixture server on 127.0.0.1:443.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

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
// 17 characters long, so the cuts to 15 and 16 further down fall on either side of the shortest
// ticket accepted.
const std::string kTicket = "ticket-0123456789";

using testing::seconds_since;

std::unique_ptr<fixtures::FixtureServer> start_server() {
  return testing::start_fixture_server();
}

Reply reply(int status, std::string body) {
  // text_reply sets up the reply, then the content type is replaced by the JSON one that the calls
  // normally get.
  Reply r = fixtures::text_reply(std::move(body), status);
  r.content_type = "application/json";
  return r;
}

// Turns an outcome into a word, so that tables can state it as text and a failed expectation
// prints something readable.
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
  // Compared inside EXPECT_TRUE, so a failure prints the expression and not the ticket. The token
  // checks do the same.
  EXPECT_TRUE(*ticket == kTicket);

  auto seen = server->requests();
  // An ASSERT, because seen[0] below needs an element.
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
  // Two spaces: one belongs to the Bearer scheme, the other is the first character of the token.
  EXPECT_TRUE(server->requests().at(0).header("Authorization") == "Bearer  " + kAccess);
}

TEST(SigninHttp, StatusesAndBodiesAreClassified) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
    std::string content_type = "application/json";
  };
  // The status decides first: 401 and 403 are rejected and the other failures unavailable, even
  // when the body holds a good ticket. Only a 2xx body is parsed. It must be one JSON object, with
  // nothing but whitespace around it, and its "ticket", spelled in that case, must be a string of
  // at least 16 characters.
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
      // The reply's content type is not looked at.
      {200, "{\"ticket\":\"" + kTicket + "\"}", "ok", "text/html"},
  };
  auto server = start_server();
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    // The handler refers to the table row. That is sound because cases is declared before server
    // and so outlives it.
    server->route("POST", "/api/sso/ticket", [&c](const Request&) {
      Reply r = reply(c.status, c.body);
      r.content_type = c.content_type;
      return r;
    });
    // A new client for each row keeps the rows independent of anything a client may hold on to.
    auto client = signin_client();
    EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), c.expected) << "row " << row;
  }
}

TEST(SigninHttp, ClientSessionCallAndItsShapes) {
  struct Case {
    std::string body;
    bool ok;
  };
  // Starts with a comma because it is pasted in right after the user object.
  const std::string tokens = ",\"token\":\"web\",\"refreshToken\":\"refresh-0123456789\"";
  // The user id must be a non-empty string, but its characters are not checked. Both tokens must
  // be present and be strings, though they may be empty: the second row passes with "" for both,
  // while leaving either one out fails.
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
    // The leading space is there for the check after the loop, which expects it to reach the
    // server.
    auto session = exchange_ticket(*client, " " + kTicket);
    ASSERT_EQ(session.ok(), cases[row].ok) << "row " << row;
    if (!session) {
      EXPECT_EQ(session.error(), NetErrorKind::bad_reply);
    }
  }
  // This is the request of the last row. Its reply was refused as "[]", but what was sent does not
  // depend on that.
  auto last = server->requests().back();
  EXPECT_TRUE(last.body == "{\"ticket\":\" " + kTicket + "\"}");  // unchanged, untrimmed
  // This call carries the ticket in its body and sends no bearer token.
  EXPECT_FALSE(last.has_header("Authorization"));
  EXPECT_EQ(last.header("Content-Type"), "application/json");

  // The loop looked only at success or failure; this call checks that each field lands in the
  // right member.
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

// One ticket call against a server that answers with `scripted`: its outcome and how long
// it took.
std::pair<std::string, double> timed_ticket_call(const Reply& scripted) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket", [scripted](const Request&) { return scripted; });
  auto client = signin_client();
  // Started after the server and client are set up, so only the call itself is timed.
  auto start = Clock::now();
  std::string outcome = kind_name(request_ticket(*client, kAccess));
  return {outcome, seconds_since(start)};
}

TEST(SigninHttp, BodyTrickledPastItsDeadlineIsABadReply) {
  Reply r = reply(200, "{\"ticket\":\"" + kTicket + "\"}          ");
  // The JSON is 30 bytes, so at one byte every 400 ms it needs about 12 s, even without the
  // trailing spaces. The 8 s body deadline therefore passes before the object is complete.
  r.trickle_bytes = 1;
  r.trickle_every = std::chrono::milliseconds(400);  // about 15 s for the whole body
  auto [outcome, waited] = timed_ticket_call(r);
  EXPECT_EQ(outcome, "bad_reply");
  // The lower bound shows that the deadline ended the call and not some earlier failure; the upper
  // one leaves about 2 s of slack.
  EXPECT_GE(waited, 7.9);
  EXPECT_LT(waited, 10.0);
}

TEST(SigninHttp, NoAnswerIsUnavailableAfterTheRequestTimeout) {
  Reply r = reply(200, "{\"ticket\":\"" + kTicket + "\"}");
  // Far beyond the 8 s limit, so no head arrives in time. That is what makes the outcome
  // unavailable, where a body that stalls after its head gives bad_reply.
  r.delay = std::chrono::seconds(20);
  auto [outcome, waited] = timed_ticket_call(r);
  EXPECT_EQ(outcome, "unavailable");
  EXPECT_GE(waited, 7.9);
  EXPECT_LT(waited, 10.0);
}

TEST(SigninHttp, BodyDeadlineStartsWithTheHead) {
  // About 5 s to the head, then about 5 s of body: each within its own 8 s.
  Reply r = reply(200, "{\"ticket\":\"" + kTicket + "\"}");
  r.delay = std::chrono::seconds(5);
  // 30 bytes at 2 per step take 15 steps of 330 ms, about 5 s.
  r.trickle_bytes = 2;
  r.trickle_every = std::chrono::milliseconds(330);
  auto [outcome, waited] = timed_ticket_call(r);
  EXPECT_EQ(outcome, "ok");
  // Longer than 8 s in total, so an "ok" here rules out a single limit over head and body
  // together.
  EXPECT_GT(waited, 8.5);
}

TEST(SigninHttp, BadHeaderValueFailsBeforeAnythingIsSent) {
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  auto client = signin_client();
  // A newline, a carriage return, a NUL and a DEL. The NUL case passes its length, 3, because a
  // string built from the bare literal would stop at the NUL and be just "a".
  const std::string bad_values[] = {kAccess + "\n", "a\rb", std::string("a\0b", 3), "a\x7f"};
  for (const std::string& bad : bad_values) {
    auto start = Clock::now();
    EXPECT_EQ(kind_name(request_ticket(*client, bad)), "unavailable");
    // Far below any network timeout: the value is turned down locally, and the empty request list
    // below confirms it.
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
    // A relative Location, to be resolved against the address of the request.
    r.headers = {{"Location", "/hop/1"}};
    return r;
  });
  server->route("POST", "/hop/*", [](const Request& r) {
    // Skips the five characters of "/hop/", so "/hop/3" gives 3.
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
  // The ticket call, then hops 1, 2 and 3, the last of which answers with the ticket.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.back().body, "{\"panel\":\"tiko-desktop\"}");  // 307 and 308 keep the POST

  // 302 turns the POST into a GET, as browsers do.
  server->route("*", "/hop/*", [](const Request& r) {
    // This chain has no end: hop N always points to hop N + 1, so only the client's own limit can
    // stop it.
    Reply next = reply(302, "");
    next.headers = {{"Location", "/hop/" + std::to_string(std::stoi(r.path.substr(5)) + 1)}};
    return next;
  });
  // Drops the four requests of the first half, so the count below covers this call alone.
  server->clear_requests();
  EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), "unavailable");
  // The ticket path and then /hop/1 to /hop/10. The redirect to /hop/11 is received but not
  // followed.
  EXPECT_EQ(server->requests().size(), 11u);  // the first request and ten redirects
}

TEST(SigninHttp, RedirectToPlainHttpIsNotFollowed) {
  // A plain listener the redirect points at; its backlog shows whether anyone connected.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), len), 0);
  // Nothing ever calls accept. The kernel completes connections into the backlog by itself, which
  // is enough for the poll below to see one.
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // Uses the app's own host name, so the target differs from an acceptable one in scheme and port,
  // not in host.
  const std::string plain = "http://" + std::string(settings::kAppHost) + ":" +
                            std::to_string(ntohs(addr.sin_port)) + "/api/sso/client-session";

  auto server = start_server();
  server->route("POST", "/api/sso/client-session", [&plain](const Request&) {
    Reply r = reply(307, "");
    r.headers = {{"Location", plain}};
    return r;
  });
  auto client = signin_client();
  auto start = Clock::now();
  auto session = exchange_ticket(*client, kTicket);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error(), NetErrorKind::unavailable);
  // A client that did connect would wait on a listener that never answers, until its request
  // timeout.
  EXPECT_LT(seconds_since(start), 5.0);
  pollfd pending = {listener, POLLIN, 0};
  // A zero timeout only samples the state. By now the call has returned, so a connection it made
  // would already be queued.
  EXPECT_EQ(poll(&pending, 1, 0), 0) << "the ticket went out over plain HTTP";
  close(listener);
}

TEST(SigninHttp, ProxiesFromTheEnvironment) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> variables;  // "@" stands for the proxy
    std::string refusal;  // the proxy's answer to CONNECT, "" to tunnel
    bool through_proxy;
    std::string expected;
  };
  const std::string host = settings::kAppHost;
  // Both spellings of each proxy variable are tried. The exclusion rows cover an exact host and a
  // domain suffix with a leading dot; in those the call must still succeed, but directly.
  const Case cases[] = {
      {{{"HTTPS_PROXY", "@"}}, "", true, "ok"},
      {{{"https_proxy", "@"}}, "", true, "ok"},
      {{{"ALL_PROXY", "@"}}, "", true, "ok"},
      {{{"all_proxy", "@"}}, "", true, "ok"},
      {{{"HTTPS_PROXY", "@"}, {"NO_PROXY", host}}, "", false, "ok"},
      {{{"https_proxy", "@"}, {"no_proxy", "." + std::string(settings::kPlatformDomain)}},
       "",
       false,
       "ok"},
      // A refusal by the proxy is a failure to reach the server, not the server's refusal.
      {{{"HTTPS_PROXY", "@"}}, "403 Forbidden", true, "unavailable"},
      {{{"HTTPS_PROXY", "@"}}, "407 Proxy Authentication Required", true, "unavailable"},
      {{{"HTTPS_PROXY", "@"}}, "502 Bad Gateway", true, "unavailable"},
  };
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    // A new proxy for each row, so its list of targets starts empty.
    testing::ConnectProxy proxy(c.refusal);
    // Set before the client is made. The temporary string from url() lives until setenv returns,
    // and setenv copies the value.
    for (const auto& [name, value] : c.variables)
      setenv(name, value == "@" ? proxy.url().c_str() : value.c_str(), 1);
    server->clear_requests();
    auto client = signin_client();
    std::string outcome = kind_name(request_ticket(*client, kAccess));
    // Cleared ahead of the checks, so the next row starts without this row's proxy settings.
    for (const auto& [name, value] : c.variables) unsetenv(name);
    EXPECT_EQ(outcome, c.expected) << "row " << row;
    // A CONNECT target names the port even when it is the default one, hence ":443".
    EXPECT_EQ(proxy.targets(), c.through_proxy ? std::vector<std::string>{host + ":443"}
                                               : std::vector<std::string>{})
        << "row " << row;
    // The tunnel leads to the same fixture server, so a successful call shows up once whether or
    // not it went through the proxy. A refused CONNECT leaves nothing for the server to see.
    EXPECT_EQ(server->requests().size(), c.expected == "ok" ? 1u : 0u) << "row " << row;
  }
}

// A fresh CA that signed nothing the servers here use.
std::string write_other_ca(const std::string& dir) {
  std::string pem = dir + "/other-ca.pem";
  // With -nodes the key is written unencrypted, so openssl does not stop to ask for a passphrase.
  std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
      "-nodes -days 1 -subj /CN=other -keyout " +
      dir + "/other-ca.key -out " + pem + " 2>/dev/null";
  // ADD_FAILURE marks the test as failed and carries on; a fatal ASSERT can be used only in
  // functions returning void.
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "openssl could not make a CA";
  return pem;
}

// A certificate directory that holds the sandbox's test CA under its subject hash.
std::string write_ca_dir(const std::string& dir) {
  // The caller must have checked that the variable is set, since a string cannot be built from a
  // null pointer.
  std::string ca = std::getenv("ZELTO_TEST_CA");
  std::string hashed = dir + "/certs";
  // OpenSSL finds a CA in a directory by file name, the subject hash followed by ".0". The shell
  // fills in the hash from the inner openssl command.
  std::string command = "mkdir -p " + hashed + " && cp " + ca + " " + hashed +
                        "/\"$(openssl x509 -hash -noout -in " + ca + ")\".0";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "the CA directory could not be made";
  return hashed;
}

TEST(SigninHttp, TrustComesFromTheCertificateVariables) {
  ASSERT_NE(std::getenv("ZELTO_TEST_CA"), nullptr);
  std::string scratch = (std::filesystem::temp_directory_path() / "signin-ca-XXXXXX").string();
  // mkdtemp writes the real name over the X characters, so scratch must be a modifiable string.
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string other_ca = write_other_ca(scratch);
  const std::string ca_dir = write_ca_dir(scratch);
  struct Case {
    // nullopt leaves the variable as it is. The last row sets both: the file alone would fail, as
    // the first row shows, so its "ok" proves that the directory is consulted as well.
    std::optional<std::string> file, dir;
    std::string expected;
  };
  // The system bundle itself trusts the test CA, so only these variables can take it away.
  const Case cases[] = {
      {other_ca, std::nullopt, "unavailable"},
      {std::string(std::getenv("ZELTO_TEST_CA")), std::nullopt, "ok"},
      {other_ca, ca_dir, "ok"},
  };
  auto server = start_server();
  server->route("POST", "/api/sso/ticket",
                [](const Request&) { return reply(200, "{\"ticket\":\"" + kTicket + "\"}"); });
  const std::string saved_file = std::getenv("SSL_CERT_FILE") ? std::getenv("SSL_CERT_FILE") : "";
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    if (c.file) setenv("SSL_CERT_FILE", c.file->c_str(), 1);
    if (c.dir) setenv("SSL_CERT_DIR", c.dir->c_str(), 1);
    server->clear_requests();
    // Made after the variables are set, so that the client is created under this row's trust
    // settings.
    auto client = signin_client();
    EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), c.expected) << "row " << row;
    // An untrusted certificate ends the handshake before any HTTP is sent, so the server records
    // no request.
    EXPECT_EQ(server->requests().size(), c.expected == "ok" ? 1u : 0u) << "row " << row;
    setenv("SSL_CERT_FILE", saved_file.c_str(), 1);
    unsetenv("SSL_CERT_DIR");
  }
  std::filesystem::remove_all(scratch);
}

TEST(SigninHttp, TokenIsSentUntrimmedByteForByte) {
  std::string head;
  {
    // The raw server is used because the trailing space matters here, and the fixture server would
    // trim it from the header value.
    testing::RawTlsServer server("{\"ticket\":\"" + kTicket + "\"}");
    auto client = signin_client();
    auto ticket = request_ticket(*client, " " + kAccess + " ");
    ASSERT_TRUE(ticket) << kind_name(ticket);
    // Copied, because head() returns a reference into a server that is destroyed at the end of
    // this block.
    head = server.head();
  }
  // One space from the scheme and one from the token come before it, and the token's last space
  // stands right before the line end.
  EXPECT_TRUE(head.find("\r\nAuthorization: Bearer  " + kAccess + " \r\n") != std::string::npos);
  EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos);
  EXPECT_NE(head.find("\r\nUser-Agent: ZeltoDesktop-Signin/0.1.0\r\n"), std::string::npos);
}

TEST(SigninHttp, BodyCutShortIsABadReply) {
  const std::string body = "{\"ticket\":\"" + kTicket + "\"}";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  // The first reply promises 40 bytes and delivers 30: the JSON is complete, yet the body is not.
  // The second sends one correct chunk of 5 bytes and closes without the final zero-length chunk.
  const std::string cases[] = {
      head + "Content-Length: " + std::to_string(body.size() + 10) + "\r\n\r\n" + body,
      head + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"tic\r\n",
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    // Wrapping the text in Bytes picks the constructor that sends it as it is. A plain string
    // would be taken for a body and given a well-formed head.
    testing::RawTlsServer server(testing::RawTlsServer::Bytes{cases[row]});
    auto client = signin_client();
    EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), "bad_reply") << "row " << row;
  }
}

TEST(SigninHttp, NoServerIsUnavailable) {
  auto client = signin_client();
  auto start = Clock::now();
  EXPECT_EQ(kind_name(request_ticket(*client, kAccess)), "unavailable");
  // With no server started here the connection should fail at once; the bound stays under the 8 s
  // request timeout.
  EXPECT_LT(seconds_since(start), 5.0);
}

}  // namespace
}  // namespace shared_signin
