// The access-control state the command channel consults for every call, and the access rule.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/glob/glob.h"
#include "support/result.h"
#include "support/url_pattern/url_pattern.h"

namespace shell::acl {

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::string> description;
  std::optional<uint64_t> version;
  std::optional<std::vector<nlohmann::json>> scope_allow;
  std::optional<std::vector<nlohmann::json>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

// Who may call: the application's local pages, or remote pages matching a URL pattern.
struct CallerContext {
  bool local = false;
  std::string pattern_source;                              // remote only
  std::shared_ptr<const url_pattern::UrlPattern> pattern;  // remote only
};

struct CommandGrant {
  std::optional<uint64_t> scope_id;
  std::vector<glob::Pattern> window_labels;
  std::vector<glob::Pattern> webview_labels;
  CallerContext context;
};

struct CommandAuthority {
  bool has_app_manifest = false;
  std::map<std::string, PermissionManifest> manifests;
  std::map<std::string, std::vector<CommandGrant>> allowed;
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<uint64_t, std::vector<nlohmann::json>> command_scopes;
  std::map<uint64_t, std::vector<nlohmann::json>> global_scopes;
  mutable std::mutex lock;  // held only while the maps are read, never across dispatch
};

// One call as the channel sees it, after the invoke key has been checked.
struct AccessRequest {
  std::string_view command_key;  // as the page sent it, e.g. "tts_speak", "plugin:window|title"
  std::string_view webview_label;
  std::string_view window_label;
  std::string_view caller_address;  // Origin header, or the posting page's address
};

// Steps 2 to 6 of the access rule: the grants that admitted the call, or the refusal text
// "Command {} not allowed by ACL".
support::Result<std::vector<CommandGrant>> check_access(const CommandAuthority& authority,
                                                        const AccessRequest& request);

}  // namespace shell::acl
