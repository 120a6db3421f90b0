// A program on the framework with the application's real embedded context (capability, page
// assets, icon, identity) and a router of its own, started by the access-rule tests:
//   acl_e2e_app LABEL=URL...
// It opens one window per argument. After each window's first page has loaded, it invokes the
// calls listed in $ACL_E2E_CALLS (a JSON array of [name, args]; the name "__wait" pauses for
// args.ms) from that page through the page API and prints one line on standard output:
//   PROBE <label> {"href":..., "page":<the page's own text>, "calls":[{name, ok, value|error}]}
// Its router answers tts_speak with the sources of the grants that admitted the call,
// zelto_app_ready with every name the router has been handed, and nothing else.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/window.h"
#include "manifest/app_context.h"

namespace {

std::mutex lock;
std::vector<std::string> names_seen;

void out_line(const std::string& line) {
  std::lock_guard<std::mutex> hold(lock);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool route(shell::CommandCall call) {
  {
    std::lock_guard<std::mutex> hold(lock);
    names_seen.push_back(call.name);
  }
  if (call.name == "tts_speak") {
    nlohmann::json sources = nlohmann::json::array();
    for (const auto& grant : call.grants) {
      sources.push_back(grant.context.local ? "local" : grant.context.pattern_source);
    }
    call.responder.resolve(sources);
    return true;
  }
  if (call.name == "zelto_app_ready") {
    std::lock_guard<std::mutex> hold(lock);
    call.responder.resolve(names_seen);
    return true;
  }
  return false;
}

const char* kProbe = R"JS(
const calls = JSON.parse(callsJson);
const out = [];
for (const [name, args] of calls) {
  if (name === '__wait') {  // lets the window manager catch up between calls
    await new Promise(done => setTimeout(done, args.ms));
    continue;
  }
  try {
    out.push({name, ok: true, value: await window.__SHELL__.core.invoke(name, args)});
  } catch (e) {
    out.push({name, ok: false, error: String(e)});
  }
}
let page = null;
try { page = await (await fetch(location.href)).text(); } catch (e) { page = 'fetch failed: ' + e; }
return JSON.stringify({href: location.href, page, calls: out});
)JS";

struct Probe {
  std::string label;
  bool done = false;
};

void on_probe_done(GObject* object, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object),
                                                                          result, &error);
  if (!value) {
    out_line("PROBE " + probe->label + " " +
             nlohmann::json({{"error", error ? error->message : "no value"}}).dump());
    if (error) g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  out_line("PROBE " + probe->label + " " + (text ? text : "null"));
  g_free(text);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED || probe->done) return;
  probe->done = true;
  const char* calls = std::getenv("ACL_E2E_CALLS");
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "callsJson", "s", calls ? calls : "[]");
  webkit_web_view_call_async_javascript_function(view, kProbe, -1, g_variant_dict_end(&args),
                                                 nullptr, nullptr, nullptr, on_probe_done, probe);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> windows;
  for (int i = 1; i < argc; ++i) {
    std::string spec = argv[i];
    size_t eq = spec.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "usage: acl_e2e_app LABEL=URL...\n");
      return 2;
    }
    windows.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
  }

  shell::AppBuilder builder;
  builder.invoke_handler = route;
  builder.setup = [windows](const shell::ShellApp& app) -> support::Status<> {
    for (const auto& [label, url] : windows) {
      shell::WindowBuilder window;
      window.label = label;
      window.url = url;
      window.title = "T " + label;
      window.inner_size = shell::LogicalSize{640, 480};
      auto built = shell::build_window(app, window);
      if (!built.ok()) return support::fail(built.error());
      auto* probe = new Probe{label};  // lives as long as the process
      (void)shell::with_web_view(*built, [probe](WebKitWebView* view) {
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), probe);
      });
    }
    return support::ok_status();
  };
  auto app = shell::build_app(std::move(builder), generate_app_context(embedded_page_assets()));
  if (!app.ok()) {
    std::fprintf(stderr, "acl_e2e_app: %s\n", app.error().c_str());
    return 1;
  }
  shell::run_app(*app);
}
