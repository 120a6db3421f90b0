// Carrier 2: a script message with reply, used by the page API only when its fetch fails.
#include "framework/internal.h"
#include "framework/ipc/pending.h"

namespace shell::detail {
namespace {

constexpr const char* kHandlerName = "shellIpc";

std::string text_property(JSCValue* message, const char* name) {
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::string out;
  if (value && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    out = text ? text : "";
    g_free(text);
  }
  if (value) g_object_unref(value);
  return out;
}

bool has_string(JSCValue* message, const char* name) {
  JSCValue* value = jsc_value_object_get_property(message, name);
  bool is = value && jsc_value_is_string(value);
  if (value) g_object_unref(value);
  return is;
}

// Main thread only. The page API reads {ok, value} from the JSON text.
void send_reply(PendingRequest& pending, const CommandReply& reply) {
  if (pending.finished) return;
  auto* context = static_cast<JSCContext*>(pending.extra);
  pending.finished = true;
  nlohmann::json envelope = {{"ok", reply.ok}, {"value", reply.value}};
  std::string text = json_text(envelope);
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(static_cast<WebKitScriptMessageReply*>(pending.object),
                                           value);
  g_object_unref(value);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto window = static_cast<std::weak_ptr<WindowRecord>*>(data)->lock();
  webkit_script_message_reply_ref(reply);
  auto pending = std::make_shared<PendingRequest>(
      reply,
      [](void* obj) {
        webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(obj));
      },
      window);
  pending->extra = g_object_ref(jsc_value_get_context(message));
  pending->release_extra = [](void* obj) { g_object_unref(obj); };
  auto answer = [pending](CommandReply r) { send_reply(*pending, r); };

  auto app = window ? window->app.lock() : nullptr;
  if (!app || !window || !window->alive.load()) {
    answer(CommandReply::error("the message is not a command request"));
    return TRUE;
  }
  // A message that is no object carries no key either: dropped like any other wrong key.
  if (!jsc_value_is_object(message) || !invoke_key_matches(text_property(message, "key"))) {
    report_key_mismatch();
    return TRUE;  // unanswered: parked with the window
  }
  std::string name = text_property(message, "cmd");
  if (name.empty()) {
    answer(CommandReply::error("the request names no command"));
    return TRUE;
  }
  CommandPayload payload;
  if (has_string(message, "bytes")) {
    std::string encoded = text_property(message, "bytes");
    gsize size = 0;
    guchar* decoded = g_base64_decode(encoded.c_str(), &size);
    payload.data = std::vector<uint8_t>(decoded, decoded + size);
    g_free(decoded);
  } else {
    std::string json = text_property(message, "json");
    if (json.size() > kMaxBodyBytes) {
      answer(CommandReply::error("request body too large"));
      return TRUE;
    }
    auto parsed = parse_json_body(json);
    if (!parsed.ok()) {
      answer(CommandReply::error(parsed.error()));
      return TRUE;
    }
    payload.data = std::move(parsed).value();
  }
  if (payload.bytes() && payload.bytes()->size() > kMaxBodyBytes) {
    answer(CommandReply::error("request body too large"));
    return TRUE;
  }
  Responder responder([pending](CommandReply r) {
    on_main_thread([pending, r = std::move(r)] { send_reply(*pending, r); });
  });
  // The caller is the document the web view committed, not one still loading.
  dispatch(app, window, std::move(name), std::move(payload), window->committed_url,
           std::move(responder));
  return TRUE;
}

}  // namespace

void connect_script_messages(WebKitUserContentManager* manager,
                             const std::shared_ptr<WindowRecord>& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
  g_signal_connect_data(
      manager, "script-message-with-reply-received::shellIpc", G_CALLBACK(on_message),
      new std::weak_ptr<WindowRecord>(window),
      [](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<WindowRecord>*>(p); },
      GConnectFlags(0));
}

}  // namespace shell::detail
