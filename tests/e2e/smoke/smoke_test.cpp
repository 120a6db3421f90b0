// Inside tests/sandbox/enter: the pieces every end-to-end test stands on are really there.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <netdb.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "build_settings.h"
#include "tests/fixtures/app_process.h"
#include "tests/fixtures/fixture_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AppOptions;
using fixtures::AppProcess;
using fixtures::ArgList;
using fixtures::FixtureServer;

using fixtures::read_file;

// Checks that the sandbox supplies name resolution, private directories, a test CA, a web view, a
// secret service, a window manager and recorder programs. The sandbox's paths come from
// environment variables, read here with unset and empty treated alike. Programs that end by
// themselves go through run, while the browser is held as an AppProcess because it must stay alive
// while its output is watched. Recorder logs carry over between tests, so each test counts the
// entries first and judges only what it added.
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A failed lookup gives an empty set, which a comparison with one expected address then reports.
// The set folds repeated answers but keeps a second, different address visible.
std::set<std::string> ipv4_answers(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo repeats each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  std::set<std::string> out;
  if (getaddrinfo(host.c_str(), "443", &hints, &list) != 0) return out;
  for (addrinfo* a = list; a; a = a->ai_next) {
    // IPv6 answers such as ::1 are passed over, so they neither satisfy nor break the check.
    if (a->ai_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
    out.insert(text);
  }
  freeaddrinfo(list);
  return out;
}

// Runs a program to its end and answers its exit status and stdout.
struct Ran {
  fixtures::ExitStatus status;
  std::string out;
};
// A start failure or a timeout is recorded as a test failure, yet the caller still gets a Ran with
// a default status and carries on. Callers therefore check the status before relying on the
// output.
Ran run(AppOptions options) {
  auto app = AppProcess::start(options);
  if (!app.ok()) {
    ADD_FAILURE() << app.error();
    return {};
  }
  auto status = (*app)->wait_for_exit(20s);
  if (!status) ADD_FAILURE() << options.exe << " did not end";
  return {status.value_or(fixtures::ExitStatus{}), (*app)->stdout_text()};
}

TEST(Sandbox, PlatformHostsResolveToLoopback) {
  std::string domain = settings::kPlatformDomain;
  // "evil" + domain has no dot before the domain: it ends in the same letters but is no subdomain.
  // It and the foreign host must resolve to loopback too, so that no test reaches the network.
  for (const std::string& host :
       {std::string(settings::kAppHost), std::string(settings::kSecondHost), domain, "a." + domain,
        "deep.sub." + domain, "evil" + domain, std::string("foreign.example"),
        std::string("localhost")}) {
    EXPECT_EQ(ipv4_answers(host), std::set<std::string>{"127.0.0.1"}) << host;
  }
}

TEST(Sandbox, FreshDirectoriesAndTrustedTestCa) {
  std::string root = env_or_empty("ZELTO_SANDBOX_DIR");
  ASSERT_FALSE(root.empty()) << "not inside tests/sandbox/enter";
  for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                           "XDG_CONFIG_HOME"}) {
    std::string dir = env_or_empty(name);
    // rfind from position 0 can match only at the start, so 0 means "is a prefix". The added slash
    // keeps a root of /tmp/box from accepting /tmp/box2.
    EXPECT_EQ(dir.rfind(root + "/", 0), 0u) << name << "=" << dir;
    struct stat st {};
    EXPECT_EQ(stat(dir.c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
  }
  struct stat run_dir {};
  ASSERT_EQ(stat(env_or_empty("XDG_RUNTIME_DIR").c_str(), &run_dir), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode must be
  // exactly 0700.
  EXPECT_EQ(run_dir.st_mode & 07777, 0700u);

  std::string ca = read_file(env_or_empty("ZELTO_TEST_CA"));
  // Must stop here on failure: an empty string is found in any text, so the two bundle checks
  // below would pass without a CA.
  ASSERT_NE(ca.find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_NE(read_file(env_or_empty("SSL_CERT_FILE")).find(ca), std::string::npos);
  EXPECT_NE(read_file("/etc/ssl/certs/ca-certificates.crt").find(ca), std::string::npos);
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy"})
    EXPECT_EQ(std::getenv(proxy), nullptr) << proxy;
}

TEST(Sandbox, WebViewLoadsHttpsPageWithoutTlsError) {
  // Declared before the browser, so it is destroyed after it and can serve for the browser's whole
  // life.
  auto server = FixtureServer::start();
  ASSERT_TRUE(server.ok()) << server.error();
  (*server)->page(settings::kAppHost, "/smoke", fixtures::driver_page("Smoke page", "<p>hi</p>"));
  AppOptions options;
  options.exe = SMOKE_BROWSER;
  options.args = {(*server)->url(settings::kAppHost, "/smoke")};
  auto browser = AppProcess::start(options);
  ASSERT_TRUE(browser.ok()) << browser.error();

  auto line = (*browser)->wait_for_stdout_line("finished ", 30s);
  ASSERT_TRUE(line.ok()) << line.error() << "\n"
                         << (*browser)->stdout_text() << (*browser)->stderr_text();
  EXPECT_NE(line->find("title=Smoke page"), std::string::npos) << *line;
  // Needed beside the "finished" line, which is printed after a failed load as well.
  EXPECT_EQ((*browser)->stdout_text().find("tls-error"), std::string::npos)
      << (*browser)->stdout_text();
  // Shows that the page came from the fixture server and was asked for under the platform host
  // name.
  auto seen = (*server)->wait_for_request("GET", "/smoke");
  ASSERT_TRUE(seen.ok()) << seen.error();
  EXPECT_EQ(seen->host, settings::kAppHost);
}

TEST(Sandbox, SecretServiceItemWrittenAndReadBack) {
  // Schema-less matching, as the sign-in record is searched: the name is not an attribute.
  SecretSchema schema{};
  schema.name = "example.zelto.smoke";
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  GError* error = nullptr;
  // OPEN_SESSION makes the call negotiate a session; the algorithms asked for below are null until
  // one exists.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  ASSERT_NE(service, nullptr) << (error ? error->message : "");
  const char* algorithms = secret_service_get_session_algorithms(service);
  ASSERT_NE(algorithms, nullptr);
  // "plain" would mean that secrets cross the bus unencrypted.
  EXPECT_STRNE(algorithms, "plain");
  g_object_unref(service);

  const std::string value = "smoke-value-\xd8\xb3";  // a test value, no real secret
  ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "smoke item",
                                         value.c_str(), nullptr, &error, "service", "zelto-smoke",
                                         "account", "tester", nullptr))
      << (error ? error->message : "");
  gchar* back = secret_password_lookup_sync(&schema, nullptr, &error, "service", "zelto-smoke",
                                            "account", "tester", nullptr);
  ASSERT_NE(back, nullptr) << (error ? error->message : "no item found");
  EXPECT_TRUE(value == back) << "the stored value did not come back unchanged";
  secret_password_free(back);
  // Returns TRUE only if an item was removed, so this checks the removal and also leaves the
  // collection without the test item.
  EXPECT_TRUE(secret_password_clear_sync(&schema, nullptr, &error, "service", "zelto-smoke",
                                         "account", "tester", nullptr));
}

TEST(Sandbox, WindowManagerRunsOnTheLargeScreen) {
  AppOptions check;
  check.exe = "/usr/bin/xprop";
  check.args = {"-root", "_NET_SUPPORTING_WM_CHECK"};
  // By the EWMH convention this root property holds the id of a window kept by the window manager,
  // and that window carries the manager's name. Hence the two xprop calls.
  Ran root = run(check);
  ASSERT_TRUE(root.status.exited && root.status.code == 0) << root.out;
  auto id = root.out.find("window id # ");
  ASSERT_NE(id, std::string::npos) << root.out;
  // 12 is the length of "window id # ". For "window id # 0x40000a" the newline lies 20 after id,
  // so 20 - 12 = 8 characters are taken: "0x40000a".
  check.args = {"-id", root.out.substr(id + 12, root.out.find('\n', id) - id - 12), "_NET_WM_NAME"};
  EXPECT_NE(run(check).out.find("Openbox"), std::string::npos);

  check.exe = "/usr/bin/xdpyinfo";
  check.args = {};
  EXPECT_NE(run(check).out.find("7680x4320 pixels"), std::string::npos);
}

TEST(Sandbox, RecordersKeepExactArguments) {
  // Argument lists that a log split on spaces or lines would confuse: no arguments, empty ones,
  // option look-alikes, control characters, non-ASCII text and outer blanks.
  const std::vector<ArgList> cases = {
      {},
      {"-r", "0", "--", "-not-an-option"},
      {"-l", "", "--", ""},
      {"quote \" back\\slash", "tab\tnew\nline\r", std::string("bell\x07") + "\x7f"},
      {"سلام دنیا", "\xF0\x9F\x98\x80 emoji", "  spaces  "},
  };
  for (const auto& [program, log] :
       {std::pair{"spd-say", "ZELTO_SPD_LOG"}, std::pair{"xdg-open", "ZELTO_XDG_LOG"}}) {
    std::string path = env_or_empty(log);
    // Earlier runs may have left entries, and a log that cannot be read counts as empty. With 3
    // entries before, the 5 cases must bring it to 8, and entries 3 to 7 are compared.
    std::size_t before = fixtures::read_recorder_log(path).value_or(std::vector<ArgList>{}).size();
    for (const auto& args : cases) {
      AppOptions options;
      options.exe = "/usr/bin/env";  // found through PATH, as the app starts them
      // The program name comes first because env stops reading options there; a following "-r"
      // then goes to the program.
      options.args = {program};
      options.args.insert(options.args.end(), args.begin(), args.end());
      EXPECT_EQ(describe(run(options).status), "exit 0") << program;
    }
    auto calls = fixtures::wait_for_recorded(path, before + cases.size());
    ASSERT_TRUE(calls.ok()) << calls.error();
    EXPECT_EQ(std::vector<ArgList>(calls->begin() + before, calls->end()), cases) << program;
  }
}

TEST(Sandbox, SpdSayCanBeLeftOutAndAppearLater) {
  AppOptions which;
  which.exe = "/usr/bin/which";
  which.args = {"spd-say"};
  EXPECT_EQ(describe(run(which).status), "exit 0");
  // The same lookup must fail before the late install, or the success after it would prove
  // nothing.
  which.without_spd_say = true;
  EXPECT_EQ(describe(run(which).status), "exit 1");

  ASSERT_TRUE(fixtures::install_late_spd_say().ok());
  Ran found = run(which);
  EXPECT_EQ(describe(found.status), "exit 0");
  EXPECT_EQ(found.out, env_or_empty("ZELTO_LATE_BIN_DIR") + "/spd-say\n");

  // The copy keeps without_spd_say set, so env can find only the program installed late.
  AppOptions speak = which;
  speak.exe = "/usr/bin/env";
  speak.args = {"spd-say", "-C"};
  auto before = fixtures::spd_say_calls().value_or(std::vector<ArgList>{}).size();
  run(speak);
  auto calls = fixtures::spd_say_calls();
  ASSERT_TRUE(calls.ok()) << calls.error();
  // Must stop on a mismatch, since back() on an empty list is undefined.
  ASSERT_EQ(calls->size(), before + 1);
  EXPECT_EQ(calls->back(), (ArgList{"-C"}));
}

}  // namespace
