// The `path` plugin's rules: POSIX path text operations and the named base directories.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace shell::path_rules {

// Collapses "//", "." and ".."; "" becomes "."; a trailing "/" is kept.
std::string normalize(std::string_view path);
// The parts joined with "/" (empty parts skipped), then normalised.
std::string join(const std::vector<std::string>& parts);
// From the right until a part is absolute, then against CWD; normalised, no trailing "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
// The last part's extension from its last "." (not a leading one): "a.tar.gz" gives ".gz".
std::string extname(std::string_view path);
// The last part; SUFFIX is cut off when it ends the part and is not all of it.
std::string basename(std::string_view path, std::string_view suffix = {});
bool is_absolute(std::string_view path);

// Where a named base directory lies for an application IDENTIFIER; an error for an unknown
// name or one the system does not define.
support::Result<std::string> base_directory(std::string_view name, std::string_view identifier);

}  // namespace shell::path_rules
