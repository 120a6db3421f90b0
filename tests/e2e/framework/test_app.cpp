// A program on the framework with test commands of its own, started by the end-to-end tests:
//   framework_test_app START_URL
//   framework_test_app START_URL --fail-setup   (the setup hook fails)
// It opens the window "main" on START_URL. Lines on standard output:
//   REPORT <json>              what a page sent with the "report" command
//   RESOURCE <status> <uri>    every finished shell-ipc load of a web view (status 0: failed)
//   FOCUS <label> <0|1>        focus changes of windows opened by the test
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "framework/acl/compile.h"
#include "framework/app.h"
#include "framework/events.h"
#include "framework/internal.h"
#include "framework/main_thread.h"
#include "framework/page_api.h"
#include "framework/runtime.h"
#include "framework/window.h"

namespace {

// Held over both the write and the flush, since lines come from worker tasks as well as from
// signal handlers and listeners.
std::mutex out_lock;

void out_line(const std::string& line) {
  std::lock_guard<std::mutex> hold(out_lock);
  std::fputs((line + "\n").c_str(), stdout);
  // Standard output is usually a pipe here and so fully buffered; without the flush a test waiting
  // for a line would not see it until much later.
  std::fflush(stdout);
}

// Atomic, so that the total can be read while other calls are being counted. Both counters go up
// before the reply is sent, so a page that has its answer finds its call in the total.
std::atomic<uint64_t> counted{0};
std::atomic<uint64_t> failed{0};

// A command needs its name here as well as a branch in handle(). "unhandled" is listed on purpose
// without a branch: it is granted and then declined by the handler.
const char* const kAppCommands[] = {
    "echo",       "fail",         "inline_thread", "task_thread",  "count",     "count_total",
    "report",     "block_fetch",  "emit_native",   "open_window",  "byte_size", "current_url",
    "unhandled",  "window_probe", "listen_native", "close_window", "exit",      "window_op",
    "reset_page", "raw_request",  "fail_total",
};
// None of these has a branch in handle(). The "nosuch" entry is granted as well, so that a failure
// of it cannot be put down to a missing grant.
const char* const kPluginCommands[] = {
    "plugin:event|listen",  "plugin:event|unlisten", "plugin:event|emit",
    "plugin:event|emit_to", "plugin:image|new",      "plugin:nosuch|cmd",
};

// Every test command, from every window, from local pages and from the test hosts.
std::shared_ptr<shell::acl::CommandAuthority> test_authority() {
  auto authority = std::make_shared<shell::acl::CommandAuthority>();
  authority->has_app_manifest = true;
  shell::acl::GrantSpec local;
  local.local = true;
  local.window_labels = {"*"};
  shell::acl::GrantSpec remote;
  remote.origin_pattern = "https://*.zelto.example";
  remote.window_labels = {"*"};
  std::vector<shell::acl::CommandGrant> grants;
  // The two grants stay separate because one is for local pages and the other for an origin
  // pattern; app.zelto.example, the host of the tests, falls under the second. A pattern that does
  // not compile ends the program with 2 before any window exists.
  for (const auto& spec : {local, remote}) {
    auto grant = shell::acl::compile_grant(spec);
    if (!grant.ok()) {
      std::fprintf(stderr, "test authority: %s\n", grant.error().c_str());
      std::exit(2);
    }
    grants.push_back(std::move(grant).value());
  }
  for (const char* key : kAppCommands) authority->allowed[key] = grants;
  for (const char* key : kPluginCommands) authority->allowed[key] = grants;
  return authority;
}

// Local pages: each tells which file it is.
std::optional<std::vector<uint8_t>> test_asset(std::string_view path) {
  // The transparent comparator std::less<> lets find() take the string_view without building a
  // string. An empty value marks the one file that is plain text and not a reporting page.
  static const std::map<std::string, std::string, std::less<>> files = {
      {"/index.html", "index"},
      {"/sub.html", "sub"},
      {"/dir/index.html", "dir-index"},
      {"/plain.txt", ""}};
  auto it = files.find(path);
  // Only exact names are answered. Trying .html, a folder's index or the root page is left to the
  // caller, which is what the local page test checks.
  if (it == files.end()) return std::nullopt;
  std::string html;
  if (it->second.empty()) {
    html = "plain text";
  } else {
    // The script is in the head, so it reports as soon as it is parsed. If the report is refused,
    // a second one is sent with page 'error' and no href, which a test looking for an address will
    // not mistake for success.
    html = "<!doctype html><html><head><script>window.__SHELL__.core.invoke('report', {page: '" +
           it->second +
           "', href: location.href}).catch(function (e) { window.__SHELL__.core.invoke('report', "
           "{page: 'error', error: String(e)}); });</script></head><body></body></html>";
  }
  return std::vector<uint8_t>(html.begin(), html.end());
}

void on_resource_finished(WebKitWebResource* resource, gpointer) {
  const char* uri = webkit_web_resource_get_uri(resource);
  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  // WebKit also emits "finished" after a failed load, and then there may be no response to ask;
  // that case is printed as status 0.
  guint status = response ? webkit_uri_response_get_status_code(response) : 0;
  out_line("RESOURCE " + std::to_string(status) + " " + (uri ? uri : ""));
}

void on_resource_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                         gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  // rfind with position 0 is a prefix test. Only loads on the command channel get the "finished"
  // handler, so pages, scripts and images leave no RESOURCE lines.
  if (uri && std::string_view(uri).rfind("shell-ipc:", 0) == 0) {
    g_signal_connect(resource, "finished", G_CALLBACK(on_resource_finished), nullptr);
  }
}

void watch_window(const shell::ShellWindow& window) {
  (void)shell::with_web_view(window, [](WebKitWebView* view) {
    g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_started), nullptr);
  });
  // The listener outlives this function and the reference it was given, so it keeps its own copy
  // of the label.
  std::string label = window.label;
  (void)shell::add_window_listener(window, [label](const shell::WindowEvent& event) {
    if (event.kind == shell::WindowEvent::Kind::focus_changed) {
      out_line("FOCUS " + label + " " + (event.focused ? "1" : "0"));
    }
  });
}

// Blocks every shell-ipc load of the calling web view, so the page API must fall back.
void block_fetch(shell::CommandCall call) {
  // The reply is sent from the save callback, once the filter is in place. A page that awaits this
  // command can therefore rely on its next request being blocked.
  shell::Responder answer = call.responder;
  auto status = shell::with_web_view(call.window, [answer](WebKitWebView* view) {
    std::string dir = std::string(g_get_user_cache_dir()) + "/framework-test-filters";
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(dir.c_str());
    const char* rules = R"([{"trigger":{"url-filter":"^shell-ipc:"},"action":{"type":"block"}}])";
    // Wraps the literal without copying it, which works because a string literal lives as long as
    // the program.
    GBytes* source = g_bytes_new_static(rules, strlen(rules));
    // Saving is asynchronous, so the responder and the view travel to the callback in a heap
    // object. The extra reference on the view keeps it alive if its window closes in the meantime.
    auto* data = new std::pair<shell::Responder, WebKitWebView*>(answer, view);
    g_object_ref(view);
    webkit_user_content_filter_store_save(
        store, "block-ipc", source, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer user) {
          auto* pair = static_cast<std::pair<shell::Responder, WebKitWebView*>*>(user);
          GError* error = nullptr;
          WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
              WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
          if (filter) {
            // The content manager takes a reference of its own, so the one returned by the save is
            // dropped right after.
            webkit_user_content_manager_add_filter(
                webkit_web_view_get_user_content_manager(pair->second), filter);
            webkit_user_content_filter_unref(filter);
            pair->first.resolve(true);
          } else {
            pair->first.reject(error ? error->message : "filter failed");
            if (error) g_error_free(error);
          }
          // Releases what was set up before the save: the view's extra reference, the pair, and
          // the store, which is the callback's source object. The view has to go first, since its
          // pointer is read from the pair.
          g_object_unref(pair->second);
          delete pair;
          g_object_unref(object);
        },
        data);
    g_bytes_unref(source);
  });
  // Without a web view no save is started and no callback will answer, so the page is answered
  // here.
  if (!status.ok()) answer.reject(status.error());
}

// The process's key, read back from the script that carries it; only requests this program
// builds itself use it, and it is never printed.
std::string own_invoke_key() {
  const std::string& script = shell::detail::invoke_key_script();
  const std::string marker = "var key = \"";
  size_t at = script.find(marker);
  // The key is the 32 characters after the marker. The marker is 11 characters long, so if it
  // starts at 40 the key is taken from 51 to 82. Without the marker the result is empty.
  return at == std::string::npos ? "" : script.substr(at + marker.size(), 32);
}

// Runs in a script world of its own, which the page's scripts cannot see, but with the page's
// origin: a request on the command channel that the page API would never send.
const char* kRawRequest = R"js(
const headers = {'Shell-Invoke-Key': key};
if (type !== '') headers['Content-Type'] = type;
const init = {method, headers};
if (method === 'POST') init.body = body;
const response = await fetch('shell-ipc://localhost/' + path, init);
return JSON.stringify({status: response.status, body: await response.text()});
)js";

void on_raw_done(GObject* object, GAsyncResult* result, gpointer data) {
  // Takes over the responder that raw_request allocated, so it is freed on every path out of here.
  std::unique_ptr<shell::Responder> answer(static_cast<shell::Responder*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object),
                                                                          result, &error);
  // There is no value when the script threw, for example because fetch itself failed. An HTTP
  // error status does not end here: the script returns it as a normal result.
  if (!value) {
    answer->reject(error ? error->message : "no value");
    if (error) g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  // The script returns JSON text, which is parsed without exceptions: bad text gives a discarded
  // value, replaced below by a fixed string so that the page still gets an answer.
  auto parsed = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  g_object_unref(value);
  answer->resolve(parsed.is_discarded() ? nlohmann::json("not JSON") : parsed);
}

// {path, method, type, body}: type "" sends no Content-Type of our own.
void raw_request(shell::CommandCall call) {
  auto path = shell::arg_required_text(call, "path");
  auto method = shell::arg_required_text(call, "method");
  auto type = shell::arg_required_text(call, "type");
  auto body = shell::arg_required_text(call, "body");
  // All four are required, including type and body, which the script itself may leave out of the
  // request: an empty type sets no header, and body is used for POST only.
  if (!path.ok() || !method.ok() || !type.ok() || !body.ok()) {
    call.responder.reject("bad arguments");
    return;
  }
  shell::Responder answer = call.responder;
  // The lambda captures by reference, so it depends on running before with_web_view returns; path,
  // method, type and body are locals of this function.
  auto status = shell::with_web_view(call.window, [&](WebKitWebView* view) {
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    // Each dictionary entry becomes a variable of the same name in kRawRequest, so these names and
    // the script must change together. The "s" format copies the text, so the temporary string may
    // go at once.
    g_variant_dict_insert(&args, "key", "s", own_invoke_key().c_str());
    g_variant_dict_insert(&args, "path", "s", path->c_str());
    g_variant_dict_insert(&args, "method", "s", method->c_str());
    g_variant_dict_insert(&args, "type", "s", type->c_str());
    g_variant_dict_insert(&args, "body", "s", body->c_str());
    // The call takes over the floating variant made by g_variant_dict_end. The new Responder
    // belongs to on_raw_done from here on.
    webkit_web_view_call_async_javascript_function(view, kRawRequest, -1, g_variant_dict_end(&args),
                                                   "framework-test-raw", nullptr, nullptr,
                                                   on_raw_done, new shell::Responder(answer));
  });
  if (!status.ok()) answer.reject(status.error());
}

// Tells the page which kind of payload arrived: {probe: 1} comes back as {"json": {"probe": 1}},
// and a binary payload under "bytes" instead.
nlohmann::json echo_of(const shell::CommandCall& call) {
  if (const auto* bytes = call.payload.bytes()) return {{"bytes", *bytes}};
  return {{"json", *call.payload.json()}};
}

// True means the command was taken and its answer comes through the responder, perhaps later and
// from another thread; false means there is no such command here. Work that builds, closes or
// changes windows is moved to a worker together with the call, so the caller is not held up.
bool handle(shell::CommandCall call) {
  // A reference into call, so a branch must not use it once it has moved call away.
  const std::string& name = call.name;
  if (name == "echo") {
    call.responder.resolve(echo_of(call));
  } else if (name == "fail") {
    ++failed;
    call.responder.reject("the test command failed");
  } else if (name == "fail_total") {
    call.responder.resolve(failed.load());
  } else if (name == "raw_request") {
    raw_request(std::move(call));
  } else if (name == "inline_thread") {
    // Answers on the thread that handle() was called on; task_thread asks the same question from a
    // worker, so the two can be compared.
    call.responder.resolve({{"main", shell::main_thread::is_main_thread()}});
  } else if (name == "task_thread") {
    shell::runtime::spawn([call = std::move(call)] {
      call.responder.resolve({{"main", shell::main_thread::is_main_thread()}});
    });
  } else if (name == "count") {
    auto id = shell::arg_optional_u64(call, "id");
    ++counted;
    auto reply = [](shell::CommandCall& c, std::optional<uint64_t> v) {
      c.responder.resolve(v ? nlohmann::json(*v) : nlohmann::json(nullptr));
    };
    // Odd ids are answered from a worker, even or missing ones at once. Of two calls with ids 7
    // and 8, the second may be answered first, so a mixed-up pairing of replies and requests shows
    // in the echoed id.
    if (id.ok() && *id && **id % 2 == 1) {
      shell::runtime::spawn([call = std::move(call), v = *id, reply]() mutable { reply(call, v); });
    } else {
      reply(call, id.ok() ? *id : std::nullopt);
    }
  } else if (name == "count_total") {
    call.responder.resolve(counted.load());
  } else if (name == "byte_size") {
    const auto* bytes = call.payload.bytes();
    call.responder.resolve(bytes ? nlohmann::json(bytes->size()) : nlohmann::json(nullptr));
  } else if (name == "report") {
    out_line("REPORT " + echo_of(call)["json"].dump());
    call.responder.resolve(nullptr);
  } else if (name == "block_fetch") {
    block_fetch(std::move(call));
  } else if (name == "emit_native") {
    shell::runtime::spawn([call = std::move(call)] {
      auto event = shell::arg_required_text(call, "event");
      // The lambda returns nothing, so the result of reject is cast to void to allow leaving in
      // the same statement.
      if (!event.ok()) return (void)call.responder.reject(event.error());
      auto sent = shell::emit(call.app, *event, (*call.payload.json())["payload"]);
      if (!sent.ok()) return (void)call.responder.reject(sent.error());
      call.responder.resolve(nullptr);
    });
  } else if (name == "listen_native") {
    auto event = shell::arg_required_text(call, "event");
    // The comma rejects first and then returns true: the command was recognised, only its argument
    // was bad.
    if (!event.ok()) return call.responder.reject(event.error()), true;
    // The listener stays after this call is over and so holds the event name by value. It is
    // registered before the reply, so a page that awaits the command can emit straight away.
    shell::listen(call.app, *event, [event = *event](const nlohmann::json& payload) {
      out_line("NATIVE " + event + " " + payload.dump());
    });
    call.responder.resolve(nullptr);
  } else if (name == "open_window") {
    shell::runtime::spawn([call = std::move(call)] {
      auto label = shell::arg_required_text(call, "label");
      auto url = shell::arg_required_text(call, "url");
      if (!label.ok() || !url.ok()) return (void)call.responder.reject("bad arguments");
      shell::WindowBuilder builder;
      builder.label = *label;
      builder.url = *url;
      builder.title = "extra " + *label;
      builder.inner_size = shell::LogicalSize{640, 480};
      auto built = shell::build_window(call.app, builder);
      if (!built.ok()) return (void)call.responder.reject(built.error());
      // The signal handlers are connected before the label is returned, so they are in place by
      // the time the page learns that its window exists.
      watch_window(*built);
      call.responder.resolve(built->label);
    });
  } else if (name == "close_window") {
    shell::runtime::spawn([call = std::move(call)] {
      auto closed = shell::window_close(call.window);
      if (closed.ok()) {
        call.responder.resolve(nullptr);
      } else {
        call.responder.reject(closed.error());
      }
    });
  } else if (name == "exit") {
    auto code = shell::arg_optional_u64(call, "code");
    // A missing or malformed code counts as 0; {code: 3} ends the process with 3.
    shell::runtime::spawn([call = std::move(call), code = code.ok() ? code->value_or(0) : 0] {
      // Answered before the exit is requested, because afterwards there may be no process left to
      // deliver the reply.
      call.responder.resolve(nullptr);
      (void)shell::request_exit(call.app, static_cast<int>(code));
    });
  } else if (name == "window_op") {
    // Window operations as a worker asks for them.
    shell::runtime::spawn([call = std::move(call)] {
      auto op = shell::arg_required_text(call, "op");
      if (!op.ok()) return (void)call.responder.reject(op.error());
      const shell::ShellWindow& w = call.window;
      // Starts as success and is overwritten by the one matching branch. An unknown name returns
      // early, so it cannot pass for a success.
      support::Status<> done = support::ok_status();
      if (*op == "maximize")
        done = shell::window_maximize(w);
      else if (*op == "unmaximize")
        done = shell::window_unmaximize(w);
      else if (*op == "fullscreen")
        done = shell::window_set_fullscreen(w, true);
      else if (*op == "unfullscreen")
        done = shell::window_set_fullscreen(w, false);
      else if (*op == "frameless")
        done = shell::window_set_decorations(w, false);
      else if (*op == "framed")
        done = shell::window_set_decorations(w, true);
      else if (*op == "hide")
        done = shell::window_hide(w);
      else if (*op == "show")
        done = shell::window_show(w);
      else if (*op == "focus")
        done = shell::window_set_focus(w);
      else if (*op == "center")
        done = shell::window_center(w);
      else if (*op == "size")
        done = shell::window_set_size(w, shell::LogicalSize{700, 500});
      else
        return (void)call.responder.reject("unknown op");
      // Success means that the request was accepted. The window may reach the new state a little
      // later, which is why the tests poll window_probe.
      if (done.ok()) {
        call.responder.resolve(nullptr);
      } else {
        call.responder.reject(done.error());
      }
    });
  } else if (name == "reset_page") {
    // What a sign-out does to a page: clear its site data, then load another address.
    shell::runtime::spawn([call = std::move(call)] {
      auto url = shell::arg_required_text(call, "url");
      if (!url.ok()) return (void)call.responder.reject(url.error());
      // Clearing comes first so that the new page does not start with the old data. The load is
      // attempted even if clearing failed, but the page is told of success only when both worked.
      auto cleared = shell::window_clear_all_browsing_data(call.window);
      auto loaded = shell::window_load_url(call.window, *url);
      if (cleared.ok() && loaded.ok()) {
        call.responder.resolve(nullptr);
      } else {
        call.responder.reject("reset failed");
      }
    });
  } else if (name == "current_url") {
    shell::runtime::spawn([call = std::move(call)] {
      auto url = shell::window_current_url(call.window);
      if (url.ok()) {
        call.responder.resolve(*url);
      } else {
        call.responder.reject(url.error());
      }
    });
  } else if (name == "window_probe") {
    // Handled without a worker: the GTK calls below run on the thread that called handle().
    GtkWindow* window = nullptr;
    (void)shell::with_gtk_window(call.window, [&](GtkWindow* w) { window = w; });
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // A widget has no GdkWindow until it is realized; the state is then taken as 0 and fullscreen
    // is reported as false.
    GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    call.responder.resolve(
        {{"maximized", static_cast<bool>(gtk_window_is_maximized(window))},
         {"fullscreen", (state & GDK_WINDOW_STATE_FULLSCREEN) != 0},
         {"decorated", static_cast<bool>(gtk_window_get_decorated(window))},
         {"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window)))},
         {"width", width},
         {"height", height},
         {"x", x},
         {"y", y},
         {"has_icon", gtk_window_get_icon(window) != nullptr},
         {"title", gtk_window_get_title(window)}});
  } else {
    return false;  // "unhandled" too: admitted, but no body
  }
  return true;
}

// Four by four pixels of four bytes each, 64 bytes in all. Four are given and the other 60 are
// zero. The size must agree with the 4, 4 passed along with it in main().
const uint8_t kIcon[4 * 4 * 4] = {255, 0, 0, 255};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: framework_test_app START_URL\n", stderr);
    return 2;
  }
  std::string start = argv[1];
  // The flag is recognised only right after the address; anything else there is ignored.
  bool fail_setup = argc > 2 && std::string_view(argv[2]) == "--fail-setup";
  shell::AppContext context;
  context.config.product_name = "framework-test";
  context.config.version = "0.0.1";
  context.config.identifier = "example.framework.test";
  context.authority = test_authority();
  context.default_window_icon = shell::IconPixels{kIcon, 4, 4};
  context.assets.get = test_asset;
  // The page API is a global script and __TEST_INIT is set by the window's init script, so the
  // value the latter stores shows which of them ran first: "object" if the API was already there.
  context.global_page_scripts = {shell::page_api_script()};

  shell::AppBuilder builder;
  builder.invoke_handler = handle;
  // Captures by value, because the builder is moved away and the hook may run after that.
  builder.setup = [start, fail_setup](const shell::ShellApp& app) -> support::Status<> {
    // Fails before a window is built, so nothing appears on screen and the start address is not
    // requested.
    if (fail_setup) return support::fail("no window today");
    shell::WindowBuilder main;
    main.label = "main";
    main.url = start;
    main.title = "framework test";
    main.inner_size = shell::LogicalSize{1024, 700};
    main.min_inner_size = shell::LogicalSize{480, 360};
    // The window starts maximized, so a probe right after the start does not show the 1024 x 700
    // asked for; a test that sets a size has to unmaximize first.
    main.maximized = true;
    main.init_script = "window.__TEST_INIT = typeof window.__SHELL__;";
    auto window = shell::build_window(app, main);
    if (!window.ok()) return support::fail(window.error());
    watch_window(*window);
    return support::ok_status();
  };
  auto app = shell::build_app(std::move(builder), std::move(context));
  // Covers failures while the application is being built and ends with 1. The message of a failed
  // setup hook does not carry this prefix.
  if (!app.ok()) {
    std::fprintf(stderr, "framework_test_app: %s\n", app.error().c_str());
    return 1;
  }
  shell::run_app(*app);
}
