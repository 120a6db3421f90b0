/*
 * Builds the permission manifests that references are later resolved against. Each stock plugin
 * gets its own manifest under "core:" and its name, while the plain "core" manifest holds no
 * permissions, just a default set pointing at the plugins' default sets. The application's
 * manifest comes ready-made from app_permission_manifest.
 */
#include <array>

#include "manifest/manifest.h"

namespace manifest {
namespace {

// The order in which the combined default set lists the plugins' own default sets.
constexpr std::array<std::string_view, 9> kCoreDefaultOrder = {
    "path", "event", "window", "webview", "app", "image", "resources", "menu", "tray",
};

// Given "allow-" and "emit_to", this adds the permission "allow-emit-to" that allows the command
// emit_to. The identifier loses the underscores, but the command keeps its real spelling.
void add_permission(shell::acl::PermissionManifest& manifest, std::string_view prefix,
                    std::string_view command) {
  shell::acl::Permission permission;
  permission.identifier = permission_identifier(prefix, command);
  auto& list = prefix == "allow-" ? permission.commands_allowed : permission.commands_denied;
  list.push_back(std::string(command));
  // The key is copied before the permission is moved, because a pair builds its first member
  // first. A repeated identifier would leave the earlier entry in place.
  manifest.permissions.emplace(permission.identifier, std::move(permission));
}

shell::acl::PermissionManifest stock_manifest(const StockPlugin& plugin) {
  shell::acl::PermissionManifest manifest;
  shell::acl::PermissionSet defaults{"default", "", {}};
  for (std::string_view command : plugin.default_commands) {
    add_permission(manifest, "allow-", command);
    add_permission(manifest, "deny-", command);
    // Entries are bare identifiers, which resolve within this plugin's own manifest.
    defaults.permissions.push_back(permission_identifier("allow-", command));
  }
  for (std::string_view command : plugin.other_commands) {
    add_permission(manifest, "allow-", command);
    add_permission(manifest, "deny-", command);
  }
  manifest.default_set = std::move(defaults);
  return manifest;
}

}  // namespace

std::map<std::string, shell::acl::PermissionManifest> manifest_map() {
  std::map<std::string, shell::acl::PermissionManifest> map;
  map.emplace(std::string(kAppManifestKey), app_permission_manifest());

  shell::acl::PermissionManifest core;
  shell::acl::PermissionSet core_default{"default", "", {}};
  for (std::string_view plugin : kCoreDefaultOrder) {
    // Each name must also occur in stock_plugins, or resolving "core:default" fails with an
    // unknown manifest.
    core_default.permissions.push_back("core:" + std::string(plugin) + ":default");
  }
  core.default_set = std::move(core_default);
  map.emplace("core", std::move(core));

  for (const StockPlugin& plugin : stock_plugins()) {
    map.emplace("core:" + std::string(plugin.name), stock_manifest(plugin));
  }
  return map;
}

}  // namespace manifest
