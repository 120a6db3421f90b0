/*
 * Decides whether one command call may run, by matching its command name, caller address and
 * labels against the authority's grants. The caller is first classed as local or remote, then the
 * denied grants are consulted, and the allowed ones only if no denial matched. A final step
 * decides whether an empty result is a refusal or merely means the rule does not cover the call.
 */
#include <mutex>
#include <string>

#include "framework/acl/authority.h"
#include "framework/acl/compile.h"

namespace shell::acl {
namespace {

bool context_matches(const CallerContext& context, bool caller_local,
                     std::string_view caller_address) {
  // A local grant never admits a remote page, and a remote pattern never admits a local one, even
  // if it would match the address.
  if (context.local) return caller_local;
  return !caller_local && context.pattern && url_pattern::test(*context.pattern, caller_address);
}

bool any_matches(const std::vector<glob::Pattern>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (glob::matches(pattern, label)) return true;
  }
  return false;
}

// One matching label of either kind is enough; a grant with both lists empty matches nothing.
bool label_matches(const CommandGrant& grant, const AccessRequest& request) {
  return any_matches(grant.webview_labels, request.webview_label) ||
         any_matches(grant.window_labels, request.window_label);
}

}  // namespace

support::Result<std::vector<CommandGrant>> check_access(const CommandAuthority& authority,
                                                        const AccessRequest& request) {
  const bool caller_local = is_local_origin(request.caller_address);
  const std::string key(request.command_key);
  std::vector<CommandGrant> grants;
  {
    // Held for the two look-ups only; the command never runs under it.
    std::lock_guard<std::mutex> guard(authority.lock);
    bool denied = false;
    if (auto it = authority.denied.find(key); it != authority.denied.end()) {
      // Denials compare the caller only, not the labels, so one match discards every allowed
      // grant.
      for (const auto& grant : it->second) {
        if (context_matches(grant.context, caller_local, request.caller_address)) {
          denied = true;
          break;
        }
      }
    }
    if (!denied) {
      if (auto it = authority.allowed.find(key); it != authority.allowed.end()) {
        for (const auto& grant : it->second) {
          if (context_matches(grant.context, caller_local, request.caller_address) &&
              label_matches(grant, request)) {
            // Copied, so the result stays usable after the lock is released.
            grants.push_back(grant);
          }
        }
      }
    }
  }

  const bool framework_command = key.rfind("plugin:", 0) == 0;
  // A local call to an application command without an application manifest succeeds with an empty
  // list, so callers must not read an empty list as refusal.
  const bool check_applies = framework_command || !caller_local || authority.has_app_manifest;
  const bool never_refused = !kChannelDataFetchCommand.empty() && key == kChannelDataFetchCommand;
  if (check_applies && grants.empty() && !never_refused) {
    return support::fail("Command " + key + " not allowed by ACL");
  }
  return grants;
}

}  // namespace shell::acl
