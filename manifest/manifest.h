// The application's permission manifest, the framework's stock manifests and the resolved
// capability: fixed data, built into the access-control state once at start.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl/authority.h"
#include "framework/acl/compile.h"
#include "support/result.h"

namespace manifest {

inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// The application's 20 command names, in byte order.
std::span<const std::string_view> app_command_names();

// "allow-" or "deny-" and the command name with every "_" written "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

shell::acl::PermissionManifest app_permission_manifest();

// The framework's built-in plugins as their stock manifests describe them.
struct StockPlugin {
  std::string_view name;
  std::span<const std::string_view> default_commands;  // in the default set's order
  std::span<const std::string_view> other_commands;
};
std::span<const StockPlugin> stock_plugins();

// The eleven manifests under their keys: the application's and the ten stock ones.
std::map<std::string, shell::acl::PermissionManifest> manifest_map();

// The capability as declared.
std::span<const std::string_view> capability_window_labels();
std::vector<std::string> capability_origin_patterns();
std::vector<std::string> capability_permissions();  // "core:default" and the 20 allow- ids

// The command keys the given permission references resolve to, in byte order; an unknown
// reference is an error. "core:default" and "core:window:default" name default sets, a bare
// identifier a permission of the application's manifest.
support::Result<std::vector<std::string>> resolve_command_keys(
    const std::vector<std::string>& references,
    const std::map<std::string, shell::acl::PermissionManifest>& manifests);

// The four grants every admitted key carries: local, then the three origin patterns.
std::vector<shell::acl::GrantSpec> capability_grants();

// The whole access-control state; a pattern that fails to compile ends the process.
std::shared_ptr<shell::acl::CommandAuthority> build_command_authority();

}  // namespace manifest
