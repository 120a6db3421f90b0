// The local page scheme: shell://localhost/... served from the embedded PageAssets.
#include <libsoup/soup.h>

#include "framework/internal.h"

namespace shell::detail {

void register_ipc_scheme(const std::shared_ptr<AppRecord>& app);

namespace {

// Compares suffixes including the dot, so "a.mjs" does not match ".js". The comparison is
// case-sensitive: "A.PNG" gets the fallback type.
std::string_view mime_type(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html"},      {".htm", "text/html"},         {".js", "text/javascript"},
      {".mjs", "text/javascript"}, {".css", "text/css"},          {".json", "application/json"},
      {".svg", "image/svg+xml"},   {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},     {".gif", "image/gif"},         {".webp", "image/webp"},
      {".ico", "image/x-icon"},    {".wasm", "application/wasm"}, {".txt", "text/plain"},
      {".woff2", "font/woff2"},    {".woff", "font/woff"},
  };
  for (auto& [suffix, type] : types) {
    if (path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix) {
      return type;
    }
  }
  return "application/octet-stream";
}

void respond(WebKitURISchemeRequest* request, guint status, std::string_view type,
             const std::vector<uint8_t>& body) {
  // The type is copied into a string because a view need not end in a null byte; the temporary
  // lives until the call returns.
  respond_to_scheme_request(
      request, status, std::string(type).c_str(),
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  // The handler holds only a weak reference, so the web context does not keep the application
  // alive. Once the record is gone, requests get a 404.
  auto app = static_cast<std::weak_ptr<AppRecord>*>(data)->lock();
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  bool local = host && std::string_view(host) == "localhost";
  // The path is copied and the host compared before the URI is released, because both pointers
  // belong to it.
  std::string path = parsed ? g_uri_get_path(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  if (!app || !local || !app->context.assets.get) {
    std::string text = "not found";
    return respond(request, 404, "text/plain", std::vector<uint8_t>(text.begin(), text.end()));
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  // The page path, then as a page name, then as a folder, then the start page.
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  // "/settings" tries "/settings", "/settings.html", "/settings/index.html" and then
  // "/index.html". An unknown path thus yields the start page with status 200, and 404 is left for
  // when that is absent too.
  for (const std::string& candidate : candidates) {
    std::string key = "/" + candidate;
    if (auto body = app->context.assets.get(key)) {
      // The type follows the file found, not the path requested, so "/settings" served from
      // "/settings.html" is text/html.
      return respond(request, 200, mime_type(key), *body);
    }
  }
  std::string text = "not found";
  respond(request, 404, "text/plain", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

void register_schemes(const std::shared_ptr<AppRecord>& app) {
  WebKitWebContext* context = webkit_web_context_get_default();
  // The web context owns the heap-allocated weak pointer and frees it through the destroy
  // callback; on_request must not delete it.
  webkit_web_context_register_uri_scheme(
      context, "shell", on_request, new std::weak_ptr<AppRecord>(app),
      [](gpointer p) { delete static_cast<std::weak_ptr<AppRecord>*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure so that WebKit does not treat the pages as insecure content, and CORS-enabled so
  // that cross-origin requests to the scheme are permitted.
  webkit_security_manager_register_uri_scheme_as_secure(security, "shell");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "shell");
  register_ipc_scheme(app);
}

}  // namespace shell::detail
