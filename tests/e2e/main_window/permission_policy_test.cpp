// The permission-request policy in a real web view. The application never switches on mock
// capture devices; this test program does, for its own view only, so that user-media
// requests reach the policy without hardware.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "build_settings.h"
#include "src/main/media_policy.h"
#include "tests/fixtures/fixture_server.h"

namespace {

using namespace std::chrono_literals;

std::string panel_origin() {
  return std::string("https://") + settings::kAppHost;
}

// Runs the main loop until DONE or the timeout.
bool spin(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  // A steady clock keeps the deadline right when the wall clock is changed. DONE is tested before
  // the deadline, so a condition that already holds succeeds even with a zero timeout.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // FALSE makes the iteration return at once when no event is pending. A blocking one could
    // sleep past the deadline, and the short sleep after it keeps the loop from using a full core.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// A web view in a window of its own. The signal handler keeps the address of this object, so a
// View must stay where it was built. The window owns the web view once it is added, so destroying
// the window is enough.
struct View {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* web = WEBKIT_WEB_VIEW(webkit_web_view_new());
  bool loaded = false;

  View() {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web));
    gtk_widget_show_all(window);
    g_signal_connect(web, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       // WebKit sends this event after a failed load too, so the flag means that
                       // the load has ended, not that the page arrived.
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<View*>(self)->loaded = true;
                     }),
                     this);
  }
  ~View() { gtk_widget_destroy(window); }

  void load(const std::string& address) {
    // Cleared before the request, or the flag left by the previous load would end the wait at
    // once. This matters to tests that load several pages in one view.
    loaded = false;
    webkit_web_view_load_uri(web, address.c_str());
    // A failed ASSERT returns from load() only; the calling test goes on with its next statement.
    ASSERT_TRUE(spin([&] { return loaded; })) << address;
  }

  // The JSON value of an async function body run in the page.
  nlohmann::json run(const char* body) {
    struct Out {
      bool done = false;
      std::string json;
    } out;
    // The body runs as an async function, so it may use await, and the callback comes only when
    // its promise has settled. The callback must be a plain C function, so it captures nothing and
    // gets OUT through the data pointer.
    webkit_web_view_call_async_javascript_function(
        web, body, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Out*>(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(source), result, &error);
          // A thrown exception or rejected promise gives no value but an error. It is turned into
          // a script_error object, so the comparison in the test prints the message.
          if (value) {
            char* text = jsc_value_to_json(value, 0);
            o->json = text ? text : "null";
            g_free(text);
            g_object_unref(value);
          } else {
            o->json = nlohmann::json({{"script_error", error->message}}).dump();
            g_error_free(error);
          }
          o->done = true;
        },
        &out);
    EXPECT_TRUE(spin([&] { return out.done; }));
    // With exceptions switched off, text that is not JSON becomes a discarded value, which equals
    // none of the expected objects.
    return nlohmann::json::parse(out.json, nullptr, false);
  }
};

// Asks for the three permissions one after the other. For location, only PERMISSION_DENIED counts
// as denied: a timeout after 2000 ms or an unavailable position means that the request got past
// the policy. For media, an error other than NotAllowedError is reported by its name, so a missing
// device is not taken for a refusal.
constexpr const char* kAskAll = R"js(
  const geo = await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve("allowed"),
      (e) => resolve(e.code === e.PERMISSION_DENIED ? "denied" : "allowed"),
      {timeout: 2000}));
  let media;
  try {
    const stream = await navigator.mediaDevices.getUserMedia({audio: true, video: true});
    stream.getTracks().forEach((t) => t.stop());
    media = "allowed";
  } catch (e) {
    media = e.name === "NotAllowedError" ? "denied" : "failed: " + e.name;
  }
  const notifications = await Notification.requestPermission();
  return {geo, media, notifications};
)js";

// GTK is initialised once for the suite, before the first fixture is built, because the View
// member already creates widgets. Members go in reverse order, so the view is gone before the
// server it loads from.
class PermissionPolicy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  void SetUp() override {
    server->page("", "/app/ambrel", "<!doctype html><title>panel</title>");
    server->page("", "/other", "<!doctype html><title>other</title>");
  }

  // What the setup hook does to the main view, plus the test's own mock devices.
  void apply_policy(const std::string& start_address) {
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view.web), TRUE);
    enable_media_capture(view.web);
    install_permission_policy(view.web, permission_host_of(start_address));
  }

  const std::string start = panel_origin() + "/app/ambrel?standalone=1&sv=1.0.0.2";
  std::unique_ptr<fixtures::FixtureServer> server = fixtures::FixtureServer::start().value();
  View view;
};

TEST_F(PermissionPolicy, MediaSettingsReadBackOn) {
  // The settings object belongs to the view, so the pointer taken before the policy is applied
  // shows the changes made afterwards.
  WebKitSettings* settings = webkit_web_view_get_settings(view.web);
  apply_policy(start);
  EXPECT_TRUE(webkit_settings_get_enable_webrtc(settings));
  EXPECT_TRUE(webkit_settings_get_enable_media_stream(settings));
}

TEST_F(PermissionPolicy, PanelHostGetsLocationAndMediaButNoNotifications) {
  apply_policy(start);
  view.load(start);
  EXPECT_EQ(
      view.run(kAskAll),
      nlohmann::json({{"geo", "allowed"}, {"media", "allowed"}, {"notifications", "denied"}}));
}

// Only the host is compared: the panel host on another port is the panel host.
TEST_F(PermissionPolicy, PanelHostOnAnotherPortIsGrantedToo) {
  // A second server runs beside the fixture's own. The policy is still built from the start
  // address, which names no port.
  fixtures::ServerOptions options;
  options.port = 8443;
  auto other_port = fixtures::FixtureServer::start(options).value();
  other_port->page("", "/app/ambrel", "<!doctype html><title>panel on 8443</title>");
  apply_policy(start);
  view.load(panel_origin() + ":8443/app/ambrel");
  EXPECT_EQ(
      view.run(kAskAll),
      nlohmann::json({{"geo", "allowed"}, {"media", "allowed"}, {"notifications", "denied"}}));
}

TEST_F(PermissionPolicy, EveryRequestOfAnotherHostIsDenied) {
  // The policy is installed once and stays in force while the view moves from host to host. The
  // other hosts from the build settings get no more than a foreign one.
  apply_policy(start);
  for (const std::string& host :
       {std::string("foreign.example"), std::string(settings::kSecondHost),
        std::string(settings::kPlatformDomain)}) {
    view.load("https://" + host + "/other");
    EXPECT_EQ(view.run(kAskAll),
              nlohmann::json({{"geo", "denied"}, {"media", "denied"}, {"notifications", "denied"}}))
        << host;
  }
}

TEST_F(PermissionPolicy, StartAddressTypedInCapitalsWithLeadingSpaceNamesTheSameHost) {
  std::string typed = std::string("https://") + settings::kAppHost + "/app/ambrel";
  // The cast matters: toupper is undefined for a negative char. Scheme, host and path all become
  // capitals here, while the page loaded below uses the ordinary start address.
  for (auto& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  apply_policy("  " + typed);
  view.load(start);
  EXPECT_EQ(view.run(kAskAll)["media"], "allowed");
}

TEST_F(PermissionPolicy, NoPermissionHostDeniesEverything) {
  apply_policy("not an address");
  view.load(start);
  EXPECT_EQ(view.run(kAskAll),
            nlohmann::json({{"geo", "denied"}, {"media", "denied"}, {"notifications", "denied"}}));
}

// The request comes from a frame on a foreign host, which would be denied as a page of its own,
// and is granted because the page around it is on the panel host.
TEST_F(PermissionPolicy, SubFrameRequestsAreJudgedByThePanelPage) {
  server->page("", "/frame", R"html(<script>
    navigator.mediaDevices.getUserMedia({audio: true}).then(
      (s) => { s.getTracks().forEach((t) => t.stop()); parent.postMessage("allowed", "*"); },
      (e) => parent.postMessage(e.name, "*"));
  </script>)html");
  server->page("", "/app/ambrel/with-frame", "<!doctype html><body></body>");
  apply_policy(start);
  view.load(panel_origin() + "/app/ambrel/with-frame");
  // The listener is added before the frame, so its message cannot be missed. The allow attribute
  // hands the microphone to the cross-origin frame; without it the engine would refuse the request
  // by itself.
  const auto seen = view.run(R"js(
    const answer = new Promise((resolve) => addEventListener("message", (e) => resolve(e.data)));
    const frame = document.createElement("iframe");
    frame.allow = "microphone *";
    frame.src = "https://foreign.example/frame";
    document.body.appendChild(frame);
    return await answer;
  )js");
  EXPECT_EQ(seen, "allowed");
}

TEST(PermissionHost, IsTheParsedHostOrNone) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://app.zelto.example/app/ambrel", "app.zelto.example"},
      {"HTTPS://APP.Zelto.Example:8443/x", "app.zelto.example"},
      {"  https://app.zelto.example", "app.zelto.example"},
      {"https://[::1]/", "[::1]"},
      {"https://\xd8\xa7\xd9\x85\xd8\xa8\xd8\xb1\xd9\x84.example/", "xn--mgbc1a6ec.example"},
      {"mailto:someone@app.zelto.example", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [address, host] : cases) {
    EXPECT_EQ(permission_host_of(address), host) << address;
  }
}

}  // namespace
