/*
 * Reduces a file name to a plain last component of limited characters, and tells the installer
 * kind from a name's ending. The kind test ignores ASCII case and gives none for an unknown
 * ending; the two functions do not call each other.
 */
#include "src/main/update_rules.h"

support::Result<std::string> sanitize_installer_name(std::string_view filename) {
  constexpr std::size_t kMaxName = 128;
  const std::size_t slash = filename.find_last_of("/\\");
  const std::string_view last =
      slash == std::string_view::npos ? filename : filename.substr(slash + 1);
  std::string name;
  // Other characters are dropped, not replaced: "dir/My Setup(1).exe" becomes "MySetup1.exe".
  for (const char c : last) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_';
    if (keep) name += c;
  }
  // Fails for a name left empty as well as for one made of dots only, such as "..".
  const std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return support::fail("bad installer name");
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  // The length is measured after cleaning, so dropped characters and outer dots do not count.
  if (name.size() > kMaxName) return support::fail("bad installer name");
  return name;
}

std::optional<InstallerKind> installer_kind(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.ends_with(".exe")) return InstallerKind::kExe;
  if (lower.ends_with(".msi")) return InstallerKind::kMsi;
  if (lower.ends_with(".appimage")) return InstallerKind::kAppImage;
  if (lower.ends_with(".deb")) return InstallerKind::kDeb;
  return std::nullopt;
}
