/*
 * Switches on WebRTC and media streams for a web view and decides its permission requests by host.
 * The settings only make the features available; a request to use the camera, microphone or
 * location still goes through the handler. The allowed host is fixed when the policy is installed,
 * while the page's host is read afresh at each request, so navigating elsewhere ends the
 * permission.
 */
#include "src/main/media_policy.h"

#include <webkit2/webkit2.h>

#include "support/url/url.h"

std::optional<std::string> permission_host_of(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed || !parsed->host) return std::nullopt;
  return parsed->host;
}

void enable_media_capture(WebKitWebView* web_view) {
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  if (!settings) return;
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
}

namespace {

// GLib calls this when the closure is destroyed, which releases the heap copy made at connection
// time.
void free_host(gpointer host, GClosure*) {
  delete static_cast<std::optional<std::string>*>(host);
}

// g_type_is_a also accepts subclasses of the two request types.
bool is_device_or_location(WebKitPermissionRequest* request) {
  const GType type = G_OBJECT_TYPE(request);
  return g_type_is_a(type, webkit_geolocation_permission_request_get_type()) ||
         g_type_is_a(type, webkit_user_media_permission_request_get_type());
}

}  // namespace

void install_permission_policy(WebKitWebView* web_view,
                               std::optional<std::string> permission_host) {
  g_signal_connect_data(web_view, "permission-request", G_CALLBACK(handle_permission_request),
                        new std::optional<std::string>(std::move(permission_host)), free_host,
                        GConnectFlags(0));
}

int handle_permission_request(WebKitWebView* web_view, WebKitPermissionRequest* request,
                              void* permission_host) {
  const auto& own_host = *static_cast<const std::optional<std::string>*>(permission_host);
  // Judged by the page the view shows, whichever frame asked.
  const char* page_address = webkit_web_view_get_uri(web_view);
  const auto page_host =
      page_address ? permission_host_of(page_address) : std::optional<std::string>();
  // Both hosts must be present: two missing ones would compare equal as optionals, and a page
  // without an address would then be allowed.
  const bool same_host = page_host && own_host && *page_host == *own_host;
  if (same_host && is_device_or_location(request)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}
