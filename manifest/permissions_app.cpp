/*
 * Holds the application's command names and derives a pair of permissions, one allowing and one
 * denying, from each. The capability code reads the same names and builds its references with
 * permission_identifier, so both sides agree on the spelling. Adding a command here therefore also
 * grants it to the capability's windows and origins.
 */
#include <array>

#include "manifest/manifest.h"

namespace manifest {
namespace {

// The router's and the sign-in commands' names, plus three that no command answers.
constexpr std::array<std::string_view, 20> kAppCommands = {
    "tiko_devtools",
    "tiko_private_window",
    "tiko_set_options",
    "tts_available",
    "tts_speak",
    "tts_stop",
    "zelto_app_ready",
    "zelto_gate_open",
    "zelto_gate_show",
    "zelto_open_app_window",
    "zelto_open_window",
    "zelto_signin_forget",
    "zelto_signin_forget_here",
    "zelto_signin_mint",
    "zelto_signin_share",
    "zelto_signin_state",
    "zelto_update_begin",
    "zelto_update_chunk",
    "zelto_update_install",
    "zelto_window_ctl",
};

}  // namespace

std::span<const std::string_view> app_command_names() {
  return kAppCommands;
}

// For example "allow-" and "tts_speak" give "allow-tts-speak". Two names differing only in "_" and
// "-" would collide.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

shell::acl::PermissionManifest app_permission_manifest() {
  shell::acl::PermissionManifest manifest;
  for (std::string_view command : kAppCommands) {
    shell::acl::Permission allow;
    allow.identifier = permission_identifier("allow-", command);
    allow.commands_allowed = {std::string(command)};
    shell::acl::Permission deny;
    deny.identifier = permission_identifier("deny-", command);
    deny.commands_denied = {std::string(command)};
    // The identifier is copied as the key before its permission is moved into the map.
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
  }
  return manifest;
}

}  // namespace manifest
