#include <glib.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "framework/plugins/path_plugin.h"

namespace shell::path_rules {
namespace {

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The trailing part with trailing slashes ignored, and where it starts.
std::string_view last_part(std::string_view path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  size_t start = path.find_last_of('/', end);
  start = start == std::string_view::npos ? 0 : start + 1;
  return path.substr(start, end + 1 - start);
}

std::string from_glib(const char* dir) {
  return dir ? std::string(dir) : std::string();
}

std::string executable_dir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return dirname(std::string_view(buffer, static_cast<size_t>(n)));
}

}  // namespace

bool is_absolute(std::string_view path) {
  return !path.empty() && path[0] == '/';
}

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute(path);
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> out;
  for (std::string_view part : split(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(part);  // a relative path may climb above its start
      }
      continue;
    }
    out.push_back(part);
  }
  std::string text = absolute ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) text += '/';
    text += out[i];
  }
  if (text.empty()) return absolute ? "/" : (trailing ? "./" : ".");
  if (trailing && text != "/") text += '/';
  return text;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(path); ++it) {
    if (it->empty()) continue;
    path = path.empty() ? *it : *it + "/" + path;
  }
  if (!is_absolute(path)) path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
  std::string out = normalize(path);
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  size_t slash = path.find_last_of('/', end);
  if (slash == std::string_view::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  if (keep == std::string_view::npos) return "/";
  return std::string(path.substr(0, keep + 1));
}

std::string extname(std::string_view path) {
  std::string_view base = last_part(path);
  size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0 || base == "..") return {};
  return std::string(base.substr(dot));
}

std::string basename(std::string_view path, std::string_view suffix) {
  std::string_view base = last_part(path);
  if (!suffix.empty() && suffix.size() < base.size() &&
      base.substr(base.size() - suffix.size()) == suffix) {
    base = base.substr(0, base.size() - suffix.size());
  }
  return std::string(base);
}

support::Result<std::string> base_directory(std::string_view name, std::string_view identifier) {
  const std::string app = "/" + std::string(identifier);
  std::string dir;
  if (name == "audio")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_MUSIC));
  else if (name == "cache")
    dir = g_get_user_cache_dir();
  else if (name == "config")
    dir = g_get_user_config_dir();
  else if (name == "data" || name == "local_data")
    dir = g_get_user_data_dir();
  else if (name == "desktop")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
  else if (name == "document")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  else if (name == "download")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  else if (name == "picture")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES));
  else if (name == "public")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE));
  else if (name == "template")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES));
  else if (name == "video")
    dir = from_glib(g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS));
  else if (name == "home")
    dir = g_get_home_dir();
  else if (name == "temp")
    dir = g_get_tmp_dir();
  else if (name == "runtime")
    dir = from_glib(g_getenv("XDG_RUNTIME_DIR"));
  else if (name == "font")
    dir = std::string(g_get_user_data_dir()) + "/fonts";
  else if (name == "executable" || name == "resource")
    dir = executable_dir();
  else if (name == "app_config")
    dir = g_get_user_config_dir() + app;
  else if (name == "app_data" || name == "app_local_data")
    dir = g_get_user_data_dir() + app;
  else if (name == "app_cache")
    dir = g_get_user_cache_dir() + app;
  else if (name == "app_log")
    dir = g_get_user_data_dir() + app + "/logs";
  else
    return support::fail("unknown base directory `" + std::string(name) + "`");
  if (dir.empty())
    return support::fail("the " + std::string(name) + " directory is not defined here");
  return dir;
}

}  // namespace shell::path_rules
