// The pure rules of the update download: installer names and kinds, base64, progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

enum class InstallerKind { kExe, kMsi, kAppImage, kDeb };

// The last path part, reduced to ASCII letters, digits, "-", "." and "_", dots stripped
// from both ends; "bad installer name" when empty or over 128 bytes.
support::Result<std::string> sanitize_installer_name(std::string_view filename);

// By the end of the ASCII-lower-cased name; none for any other kind.
std::optional<InstallerKind> installer_kind(std::string_view name);

// Standard alphabet; blanks skipped; the first "=" ends the text; pending bits dropped.
// None for any other byte.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text);

// -1 when total is 0, else received/total as a rounded percentage, at most 100.
int32_t update_percent(uint64_t received, uint64_t total);
