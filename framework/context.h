// The embedded application context the framework is built from. The application fills it;
// the framework only reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/acl/authority.h"
#include "support/semver/semver.h"

namespace shell {

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  bool with_global_page_api = true;     // publish the page API as a global in every top frame
  bool app_id_from_identifier = false;  // off: the GTK application has no id
  bool freeze_prototype = false;
  std::vector<std::string> icon_files;  // packaging only
};

struct PackageIdentity {
  std::string name;
  semver::Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// 32-bit RGBA pixels, rows from the top, not premultiplied; refers to constant data.
struct IconPixels {
  const uint8_t* rgba = nullptr;
  int width = 0;
  int height = 0;
};

// The embedded page files behind the four operations the framework calls.
struct PageAssets {
  std::function<void()> start;
  std::function<std::optional<std::vector<uint8_t>>(std::string_view path)> get;
  std::function<std::vector<std::pair<std::string, std::vector<uint8_t>>>()> iter;
  std::function<std::vector<std::string>(std::string_view path)> csp_hashes;
};

struct AppContext {
  AppConfig config;
  PackageIdentity package;
  std::optional<IconPixels> app_icon;
  IconPixels default_window_icon;
  std::shared_ptr<acl::CommandAuthority> authority;
  PageAssets assets;
  std::vector<std::string_view> global_page_scripts;
};

}  // namespace shell
