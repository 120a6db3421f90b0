// The framework's own records behind ShellApp and ShellWindow. Not for the application.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"
#include "framework/events.h"
#include "framework/window.h"

namespace shell::detail {

struct WindowRecord {
  std::string label;
  std::weak_ptr<AppRecord> app;
  std::atomic<bool> alive{true};

  // Main thread only.
  GtkWindow* gtk_window = nullptr;  // owned by GTK as a toplevel
  WebKitWebView* web_view = nullptr;
  std::string builder_url;
  std::string committed_url;  // the document actually loaded (load committed)
  std::vector<std::function<void(const WindowEvent&)>> listeners;
  std::multimap<std::string, uint64_t> page_listeners;  // event name -> page handler id
  // Requests left unanswered stay pending until the web view goes, so a page never sees
  // them fail (and never retries them on the other carrier).
  std::vector<std::shared_ptr<void>> parked;
  // Loads asked for while a clear of the site data runs wait for it, so the new page never
  // sees the data that was being cleared.
  int clears_running = 0;
  std::vector<std::string> loads_after_clear;
  // The size last asked for: GTK reports the old size until the window manager has applied
  // a resize, and centring right after a resize must use the new one.
  std::optional<std::pair<int, int>> requested_size;
};

struct NativeListener {
  std::string event;
  std::function<void(const nlohmann::json&)> handler;
};

struct AppRecord {
  AppContext context;
  std::function<bool(CommandCall)> invoke_handler;
  std::function<support::Status<>(const ShellApp&)> setup;
  GtkApplication* gtk_app = nullptr;
  StateRegistry state;
  std::weak_ptr<AppRecord> self;

  std::mutex windows_lock;
  std::map<std::string, std::shared_ptr<WindowRecord>, std::less<>> windows;

  std::mutex listeners_lock;
  std::map<ListenerId, NativeListener> native_listeners;
  ListenerId next_listener = 1;

  std::atomic<int> exit_code{0};
  bool setup_done = false;  // main thread only
  std::string key_script;   // the internal script that holds the invoke key
};

// Checks a request's key against this process's invoke key, in constant time.
bool invoke_key_matches(std::string_view key);
// The internal script that carries the invoke key, built once per process.
const std::string& invoke_key_script();
void report_key_mismatch();

// The access rule and dispatch, shared by both carriers; runs on the main thread.
void dispatch(const std::shared_ptr<AppRecord>& app, const std::shared_ptr<WindowRecord>& window,
              std::string name, CommandPayload payload, std::string_view caller_address,
              Responder responder);

// The record behind a web view of ours, or null.
std::shared_ptr<WindowRecord> window_of(WebKitWebView* web_view);
void link_web_view(WebKitWebView* web_view, const std::shared_ptr<WindowRecord>& record);
ShellWindow handle_of(const std::shared_ptr<WindowRecord>& record);
ShellApp app_handle(const std::shared_ptr<AppRecord>& record);

// Scheme and script-message set-up.
void register_schemes(const std::shared_ptr<AppRecord>& app);
void connect_script_messages(WebKitUserContentManager* manager,
                             const std::shared_ptr<WindowRecord>& window);

// Finishes a request of one of our schemes with STATUS and BODY of media type TYPE; HEADERS,
// when given, are sent along and owned by the response from then on.
void respond_to_scheme_request(WebKitURISchemeRequest* request, guint status, const char* type,
                               std::string_view body, SoupMessageHeaders* headers = nullptr);

// The head of a request on the private scheme, once it passed its checks.
struct RequestHead {
  std::string name;    // the command, percent-decoded
  bool bytes = false;  // a raw byte payload; else JSON
};
// Why a request is refused: an HTTP status with its message; status 0 is a wrong invoke key,
// which is dropped unanswered.
struct RequestRefusal {
  unsigned status = 0;
  std::string message;
};
// Origin, invoke key, method, command name (the path after its "/") and content type, checked
// in that order.
support::Result<RequestHead, RequestRefusal> read_request_head(std::string_view origin,
                                                               std::string_view key,
                                                               std::string_view method,
                                                               std::string_view path,
                                                               std::string_view content_type);

// Parsing of request bodies.
inline constexpr size_t kMaxBodyBytes = 64u * 1024u * 1024u;
inline constexpr size_t kMaxJsonDepth = 512;
support::Result<nlohmann::json> parse_json_body(std::string_view text);

// JSON text of a reply value; invalid UTF-8 is replaced, never thrown on.
std::string json_text(const nlohmann::json& value);
std::string ordered_json_text(const nlohmann::ordered_json& value);

// Events delivered to the pages of one window.
void deliver_to_page(WindowRecord& window, std::string_view event,
                     const nlohmann::ordered_json& payload);

// Window life cycle hooks.
void forget_window(const std::shared_ptr<AppRecord>& app, const std::string& label);

}  // namespace shell::detail
