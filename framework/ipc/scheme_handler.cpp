// Carrier 1: POST requests on the private request scheme.
#include <libsoup/soup.h>

#include "framework/internal.h"
#include "framework/ipc/pending.h"

namespace shell::detail {
namespace {

constexpr gsize kChunkBytes = 64 * 1024;

struct SchemeCall {
  std::shared_ptr<AppRecord> app;
  std::shared_ptr<WindowRecord> window;
  std::shared_ptr<PendingRequest> pending;
  std::string origin;
  std::string name;
  bool bytes = false;
  GInputStream* body = nullptr;
  std::string data;
  ~SchemeCall() {
    if (body) g_object_unref(body);
  }
};

WebKitURISchemeRequest* request_of(const PendingRequest& pending) {
  return static_cast<WebKitURISchemeRequest*>(pending.object);
}

// Main thread only.
void finish(PendingRequest& pending, guint status, const std::string& origin,
            const std::string& body) {
  if (pending.finished) return;
  pending.finished = true;
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!origin.empty()) {
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
  }
  respond_to_scheme_request(request_of(pending), status, "application/json", body, headers);
}

void finish_error(PendingRequest& pending, guint status, const std::string& origin,
                  const std::string& message) {
  finish(pending, status, origin, json_text(message));
}

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

void run_call(std::unique_ptr<SchemeCall> call) {
  CommandPayload payload;
  if (call->bytes) {
    payload.data = std::vector<uint8_t>(call->data.begin(), call->data.end());
  } else {
    auto parsed = parse_json_body(call->data);
    if (!parsed.ok()) return finish_error(*call->pending, 400, call->origin, parsed.error());
    payload.data = std::move(parsed).value();
  }
  if (!call->window->alive.load()) return;
  auto pending = call->pending;
  std::string origin = call->origin;
  Responder responder([pending, origin](CommandReply reply) {
    on_main_thread([pending, origin, reply = std::move(reply)] {
      finish(*pending, reply.ok ? 200 : 400, origin, json_text(reply.value));
    });
  });
  dispatch(call->app, call->window, std::move(call->name), std::move(payload), call->origin,
           std::move(responder));
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SchemeCall> call(static_cast<SchemeCall*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!chunk) {
    std::string message = "the request body could not be read";
    if (error) g_error_free(error);
    return finish_error(*call->pending, 400, call->origin, message);
  }
  gsize size = 0;
  const char* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  if (size > 0 && call->data.size() + size > kMaxBodyBytes) {
    g_bytes_unref(chunk);
    return finish_error(*call->pending, 413, call->origin, "request body too large");
  }
  if (size > 0) call->data.append(bytes, size);
  g_bytes_unref(chunk);
  if (size == 0) return run_call(std::move(call));
  GInputStream* stream = call->body;
  g_input_stream_read_bytes_async(stream, kChunkBytes, G_PRIORITY_DEFAULT, nullptr, on_chunk,
                                  call.release());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto app = static_cast<std::weak_ptr<AppRecord>*>(data)->lock();
  auto window = window_of(webkit_uri_scheme_request_get_web_view(request));
  g_object_ref(request);
  auto pending = std::make_shared<PendingRequest>(
      request, [](void* obj) { g_object_unref(obj); }, window);
  if (!app || !window) {
    return finish_error(*pending, 404, "", "no window of this application made the request");
  }

  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string origin = header(headers, "Origin");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto head = read_request_head(origin, header(headers, "Shell-Invoke-Key"), method ? method : "",
                                path ? path : "", header(headers, "Content-Type"));
  if (!head.ok()) {
    const RequestRefusal& refusal = head.error();
    if (refusal.status == 0) {
      report_key_mismatch();
      return;  // unanswered: the pending request is parked with its window
    }
    // Without a valid Origin there is nobody to allow the answer to.
    return finish_error(*pending, refusal.status, refusal.status == 403 ? "" : origin,
                        refusal.message);
  }

  auto call = std::make_unique<SchemeCall>();
  call->app = app;
  call->window = window;
  call->pending = pending;
  call->origin = origin;
  call->name = std::move(head->name);
  call->bytes = head->bytes;
  call->body = webkit_uri_scheme_request_get_http_body(request);
  if (!call->body) return run_call(std::move(call));
  GInputStream* stream = call->body;
  g_input_stream_read_bytes_async(stream, kChunkBytes, G_PRIORITY_DEFAULT, nullptr, on_chunk,
                                  call.release());
}

}  // namespace

void respond_to_scheme_request(WebKitURISchemeRequest* request, guint status, const char* type,
                               std::string_view body, SoupMessageHeaders* headers) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  if (headers) webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void register_ipc_scheme(const std::shared_ptr<AppRecord>& app) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(
      context, "shell-ipc", on_request, new std::weak_ptr<AppRecord>(app),
      [](gpointer p) { delete static_cast<std::weak_ptr<AppRecord>*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure, or an https page would be blocked from it as mixed content.
  webkit_security_manager_register_uri_scheme_as_secure(security, "shell-ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "shell-ipc");
}

}  // namespace shell::detail
