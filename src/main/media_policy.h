// WebRTC and media-stream settings and the permission-request policy of the main web view.
#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

// The host of an absolute URL as the parser writes it; none when it does not parse or has
// no host.
std::optional<std::string> permission_host_of(std::string_view address);

// Switches WebRTC and media streams on; a web view without settings is left alone.
void enable_media_capture(WebKitWebView* web_view);

// Answers every "permission-request" of the web view with handle_permission_request, which
// owns a copy of the host for as long as the connection lives.
void install_permission_policy(WebKitWebView* web_view, std::optional<std::string> permission_host);

// Allows location and user media on a page of the permission host, denies everything else,
// and returns true (a gboolean) so that no other handler runs.
int handle_permission_request(WebKitWebView* web_view, WebKitPermissionRequest* request,
                              void* permission_host);
