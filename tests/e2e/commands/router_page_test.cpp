// Routing and the own-page check as the panel page sees them.
#include <httplib.h>

#include <thread>

#include "build_settings.h"
#include "tests/e2e/commands/commands_harness.h"

namespace commands_e2e {
namespace {

class Router : public CommandsTest {};

std::string invalid(const std::string& key, const std::string& command, const std::string& why) {
  return "invalid args `" + key + "` for command `" + command + "`: " + why;
}

TEST_F(Router, NamesAreMatchedExactly) {
  start_app(panel_url("/app/ambrel?driver=main"));
  const Outcome stop = invoke("main", "tts_stop");
  EXPECT_TRUE(stop.ok) << stop.error();
  EXPECT_EQ(stop.value, nullptr);
  // Names outside the manifest are refused before the router; granted names without a
  // body fall through it.
  const std::pair<std::string, std::string> refused[] = {
      {"TTS_STOP", "Command TTS_STOP not allowed by ACL"},
      {"tts_stop ", "Command tts_stop  not allowed by ACL"},
      {"tts_sto", "Command tts_sto not allowed by ACL"},
      {"tiko_devtools", "Command tiko_devtools not found"},
      {"tiko_private_window", "Command tiko_private_window not found"},
      {"tiko_set_options", "Command tiko_set_options not found"},
  };
  for (const auto& [name, text] : refused) {
    const Outcome outcome = invoke("main", name);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_EQ(outcome.error(), text);
  }
}

TEST_F(Router, ArgumentErrorsNameKeyAndCommandInReadingOrder) {
  start_app(panel_url("/app/ambrel?driver=main"));
  EXPECT_EQ(invoke("main", "tts_speak").error(),
            invalid("text", "tts_speak", "command tts_speak missing required key text"));
  const std::string text_error = invoke("main", "tts_speak", {{"text", 1}, {"lang", 2}}).error();
  EXPECT_EQ(text_error.rfind(invalid("text", "tts_speak", ""), 0), 0u) << text_error;
  const std::string lang_error = invoke("main", "tts_speak", {{"text", "x"}, {"lang", 2}}).error();
  EXPECT_EQ(lang_error.rfind(invalid("lang", "tts_speak", ""), 0), 0u) << lang_error;
  const std::string rate_error =
      invoke("main", "tts_speak", {{"text", "x"}, {"rate", "fast"}}).error();
  EXPECT_EQ(rate_error.rfind(invalid("rate", "tts_speak", ""), 0), 0u) << rate_error;
  EXPECT_EQ(invoke_raw("main", "tts_speak", "new Uint8Array([1, 2])").error(),
            invalid("text", "tts_speak",
                    "command tts_speak expected a value for key text but the IPC call used a "
                    "bytes payload"));
  // A failed read stops the body before its work: nothing was stopped or spoken.
  EXPECT_TRUE(fixtures::spd_say_calls()->empty());
  const Outcome stop_bytes = invoke_raw("main", "tts_stop", "new Uint8Array([1, 2])");
  EXPECT_TRUE(stop_bytes.ok) << stop_bytes.error();
  const Outcome available_bytes = invoke_raw("main", "tts_available", "new Uint8Array([1])");
  EXPECT_TRUE(available_bytes.ok) << available_bytes.error();
  // A task command reads its arguments on a worker, after the router has returned.
  EXPECT_EQ(invoke("main", "zelto_window_ctl").error(),
            invalid("op", "zelto_window_ctl", "command zelto_window_ctl missing required key op"));
  EXPECT_EQ(
      invoke("main", "zelto_open_window", {{"width", 1}}).error(),
      invalid("url", "zelto_open_window", "command zelto_open_window missing required key url"));
}

TEST_F(Router, GateAndReadyAnswerOnlyTheOwnPage) {
  start_app(panel_url("/app/ambrel?driver=main"));
  for (const char* command : {"zelto_gate_open", "zelto_gate_show", "zelto_app_ready"}) {
    const Outcome outcome = invoke("main", command);
    EXPECT_TRUE(outcome.ok) << command << ": " << outcome.error();
    EXPECT_EQ(outcome.value, nullptr);
  }
  // Another path and query of the panel host, and the host typed in capitals, still pass.
  std::string upper = app_host();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::pair<std::string, std::string> own[] = {
      {panel_url("/somewhere/else?driver=other#frag"), "other"},
      {"https://" + upper + "/x?driver=upper", "upper"},
  };
  std::string current = "main";
  for (const auto& [address, label] : own) {
    navigate(current, address, label);
    current = label;
    EXPECT_TRUE(invoke(label, "zelto_gate_open").ok) << address;
    EXPECT_TRUE(invoke(label, "zelto_app_ready").ok) << address;
  }
  // Admitted pages that are not the own page: a sub-domain and the second host in main, and
  // the very panel page in an extra window.
  const std::string sub = "https://sub." + std::string(settings::kPlatformDomain) + "/app/ambrel";
  const std::string second = "https://" + std::string(settings::kSecondHost) + "/app/ambrel";
  for (const auto& [address, label] :
       {std::pair{sub + "?driver=sub", std::string("sub")},
        std::pair{second + "?driver=second", std::string("second")}}) {
    navigate(current, address, label);
    current = label;
    EXPECT_EQ(invoke(label, "zelto_gate_open").error(), "gate: not the application's own page");
    EXPECT_EQ(invoke(label, "zelto_gate_show").error(), "gate: not the application's own page");
    EXPECT_EQ(invoke(label, "zelto_app_ready").error(), "ready: not the application's own page");
  }
  const Outcome opened =
      invoke("second", "zelto_open_window",
             {{"url", panel_url("/app/ambrel?driver=battle")}, {"label", "zelto-battle-own"}});
  ASSERT_TRUE(opened.ok) << opened.error();
  ASSERT_TRUE(server_->wait_for_driver("battle", 20s).ok());
  EXPECT_EQ(invoke("battle", "zelto_gate_open").error(), "gate: not the application's own page");
  EXPECT_EQ(invoke("battle", "zelto_app_ready").error(), "ready: not the application's own page");
  // Back on the panel host, main is the own page again.
  navigate("second", panel_url("/app/ambrel?driver=back"), "back");
  EXPECT_TRUE(invoke("back", "zelto_gate_show").ok);
  EXPECT_TRUE(invoke("back", "zelto_app_ready").ok);
}

// Plain http on the panel host is refused by the access rule, before the own-page check. The
// page has no driver (that lives on the https server): it reports on its way back to https.
TEST_F(Router, PanelHostOverHttpIsRefusedBeforeTheCommand) {
  struct PlainServer {
    httplib::Server server;
    std::thread thread;
    ~PlainServer() {
      server.stop();
      if (thread.joinable()) thread.join();
    }
  } plain;
  httplib::Server& http = plain.server;
  const std::string back = panel_url("/back?driver=http-back&r=");
  http.Get(".*", [&back](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<!doctype html><script>(async () => { const out = {};"
        " for (const c of ['zelto_app_ready', 'zelto_gate_open', 'tts_stop']) {"
        " try { await window.__SHELL__.core.invoke(c); out[c] = 'ok'; }"
        " catch (e) { out[c] = String(e); } }"
        " location.href = " +
            nlohmann::json(back).dump() +
            " + encodeURIComponent(JSON.stringify(out)); })();</script>",
        "text/html");
  });
  ASSERT_TRUE(http.bind_to_port("127.0.0.1", 80));
  plain.thread = std::thread([&http] { http.listen_after_bind(); });
  start_app(panel_url("/app/ambrel?driver=main"));
  navigate("main", "http://" + app_host() + "/app/ambrel", "http-back");
  const nlohmann::json seen = nlohmann::json::parse(
      js("http-back", "return new URLSearchParams(location.search).get('r');").get<std::string>());
  for (const char* command : {"zelto_app_ready", "zelto_gate_open", "tts_stop"}) {
    EXPECT_EQ(seen.value(command, ""), "Command " + std::string(command) + " not allowed by ACL");
  }
}

// The own-page check leaves the port out, but the origin pattern "https://<panel host>" has
// an empty port, so a page on another port of the panel host never reaches any command.
TEST_F(Router, AnotherPortOfThePanelHostIsRefusedBeforeTheCommand) {
  fixtures::ServerOptions options;
  options.port = 8443;
  auto other = fixtures::FixtureServer::start(options);
  ASSERT_TRUE(other.ok()) << other.error();
  (*other)->route("GET", "/*", [](const fixtures::Request& request) {
    return fixtures::html_reply(fixtures::driver_page("Page " + request.path));
  });
  start_app((*other)->url(app_host(), "/app/ambrel?driver=port"));
  ASSERT_TRUE((*other)->wait_for_driver("port", 20s).ok());
  for (const char* command : {"zelto_app_ready", "zelto_gate_open", "tts_stop"}) {
    EXPECT_EQ(invoke_at(**other, "port", command).error(),
              "Command " + std::string(command) + " not allowed by ACL");
  }
}

}  // namespace
}  // namespace commands_e2e
