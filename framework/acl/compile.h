// Building grants and telling local callers from remote ones; used by the application's
// manifest and by the command channel alongside check_access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl/authority.h"
#include "support/result.h"

namespace shell::acl {

// The framework's local page origin; the application's base address is this origin too,
// since its pages are embedded.
inline constexpr std::string_view kLocalScheme = "shell";
inline constexpr std::string_view kLocalHost = "localhost";

// The framework's internal command that fetches queued channel data, which the rule never
// refuses. The framework has no such command, so this names none.
inline constexpr std::string_view kChannelDataFetchCommand = "";

// A grant as declared, before its patterns are compiled.
struct GrantSpec {
  bool local = false;
  std::string origin_pattern;  // remote only
  std::vector<std::string> window_labels;
  std::vector<std::string> webview_labels;
  std::optional<uint64_t> scope_id;
};

// True when the caller's address is one of the application's own local pages.
bool is_local_origin(std::string_view address);

// The constructor string of a remote origin pattern with an empty path (or "/"), query and
// fragment widened to wildcards, so an origin-only pattern admits every page of its origins.
std::string widen_origin_pattern(std::string_view pattern);

// Compiles the glob and URL patterns of a grant; the error names the pattern that failed.
support::Result<CommandGrant> compile_grant(const GrantSpec& spec);

}  // namespace shell::acl
