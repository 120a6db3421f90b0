/*
 * Turns the declared capability into the table of commands that pages may call. Permission
 * references are expanded through the manifests into command keys, the window labels and origins
 * are compiled into grants, and build_command_authority joins the two by storing the grants under
 * each key. A command whose key is not produced here gets no entry in that table. Errors travel up
 * as results and become fatal only in build_command_authority.
 */
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "build_settings.h"
#include "manifest/manifest.h"

namespace manifest {
namespace {

constexpr std::array<std::string_view, 3> kWindowLabels = {"main", "zelto-battle-*", "private-*"};

using Manifests = std::map<std::string, shell::acl::PermissionManifest>;

// Application commands keep their bare name, while "core:event" with "emit_to" gives
// "plugin:event|emit_to". The prefix keeps plugins with equal command names apart.
std::string command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == kAppManifestKey) return std::string(command);
  std::string_view plugin = manifest_key.substr(manifest_key.find(':') + 1);
  return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

// Expands one reference depth first and adds the commands it allows to keys. For "core:default"
// the path is "core:path:default", then "allow-resolve", then the key "plugin:path|resolve". On
// failure keys may be partly filled, so the caller must discard it.
support::Status<> resolve_into(const Manifests& manifests, std::string_view reference,
                               std::string_view current_key, std::set<std::string>& keys,
                               int depth) {
  // The stock tables reach only depth 2; the limit also stops a set that refers back to itself.
  if (depth > 8)
    return support::fail("permission sets nest too deeply at " + std::string(reference));
  std::string manifest_key(current_key);
  std::string_view id = reference;
  // Splitting at the last colon leaves "core:window" and "default" from "core:window:default".
  // Without a colon the reference belongs to the manifest it was found in.
  if (size_t colon = reference.rfind(':'); colon != std::string_view::npos) {
    manifest_key = std::string(reference.substr(0, colon));
    id = reference.substr(colon + 1);
  }
  auto found = manifests.find(manifest_key);
  if (found == manifests.end()) {
    return support::fail("unknown permission manifest: " + std::string(reference));
  }
  const shell::acl::PermissionManifest& manifest = found->second;

  const shell::acl::PermissionSet* set = nullptr;
  if (id == "default" && manifest.default_set) set = &*manifest.default_set;
  // A named set is tried only if the default set did not match, and either kind of set wins over a
  // permission with the same identifier.
  if (auto named = manifest.permission_sets.find(std::string(id));
      !set && named != manifest.permission_sets.end()) {
    set = &named->second;
  }
  if (set) {
    for (const std::string& entry : set->permissions) {
      // Passes on this set's own manifest key, so that its bare entries mean permissions of the
      // same plugin.
      auto status = resolve_into(manifests, entry, manifest_key, keys, depth + 1);
      if (!status) return status;
    }
    return support::ok_status();
  }
  auto permission = manifest.permissions.find(std::string(id));
  if (permission == manifest.permissions.end()) {
    return support::fail("unknown permission: " + std::string(reference));
  }
  for (const std::string& command : permission->second.commands_allowed) {
    keys.insert(command_key(manifest_key, command));
  }
  return support::ok_status();
}

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "embedded configuration: %s\n", message.c_str());
  std::abort();
}

}  // namespace

std::span<const std::string_view> capability_window_labels() {
  return kWindowLabels;
}

std::vector<std::string> capability_origin_patterns() {
  return {std::string("https://") + settings::kAppHost,
          std::string("https://") + settings::kSecondHost,
          std::string("https://*.") + settings::kPlatformDomain};
}

std::vector<std::string> capability_permissions() {
  std::vector<std::string> permissions = {"core:default"};
  for (std::string_view command : app_command_names()) {
    permissions.push_back(permission_identifier("allow-", command));
  }
  return permissions;
}

support::Result<std::vector<std::string>> resolve_command_keys(
    const std::vector<std::string>& references, const Manifests& manifests) {
  // The ordered set drops commands reached by more than one reference and yields the keys in byte
  // order.
  std::set<std::string> keys;
  for (const std::string& reference : references) {
    auto status = resolve_into(manifests, reference, kAppManifestKey, keys, 0);
    if (!status) return support::fail(status.error());
  }
  return std::vector<std::string>(keys.begin(), keys.end());
}

std::vector<shell::acl::GrantSpec> capability_grants() {
  std::vector<std::string> labels(kWindowLabels.begin(), kWindowLabels.end());
  std::vector<shell::acl::GrantSpec> grants;
  grants.push_back({true, "", labels, {}, std::nullopt});
  // The returned vector lives until the loop ends, so its strings can be moved out.
  for (std::string& pattern : capability_origin_patterns()) {
    grants.push_back({false, std::move(pattern), labels, {}, std::nullopt});
  }
  return grants;
}

std::shared_ptr<shell::acl::CommandAuthority> build_command_authority() {
  auto authority = std::make_shared<shell::acl::CommandAuthority>();
  authority->manifests = manifest_map();
  authority->has_app_manifest = authority->manifests.count(std::string(kAppManifestKey)) > 0;

  // Compiled once; every admitted key carries copies of the same four grants.
  std::vector<shell::acl::CommandGrant> grants;
  for (const auto& spec : capability_grants()) {
    auto grant = shell::acl::compile_grant(spec);
    if (!grant) fatal(grant.error());
    grants.push_back(std::move(*grant));
  }
  // With the present tables this gives 112 keys: 92 from the plugins' default sets and 20
  // application commands.
  auto keys = resolve_command_keys(capability_permissions(), authority->manifests);
  if (!keys) fatal(keys.error());
  for (const std::string& key : *keys) authority->allowed.emplace(key, grants);
  return authority;
}

}  // namespace manifest
