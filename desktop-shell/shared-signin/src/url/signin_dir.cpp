// The rule that every platform application uses to find the shared sign-in directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "desktop-shell/shared-signin/src/url/url.h"

namespace shared_signin {

std::string signin_dir_name(const char* home) {
  // The low halves of the 64-bit FNV-1a offset basis and prime: the name other
  // applications already use, not the 32-bit FNV-1a hash.
  uint32_t h = 0x84222325u;
  if (home != nullptr && is_utf8(home)) {
    for (const char* p = home; *p != '\0'; ++p) {
      h ^= static_cast<unsigned char>(*p);
      h *= 0x1b3u;
    }
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(h));
  return std::string("zelto-signin-") + digits;
}

std::string signin_dir() {
  const char* explicit_dir = std::getenv("ZELTO_SIGNIN_DIR");
  if (explicit_dir != nullptr && *explicit_dir != '\0') return explicit_dir;

  std::string base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    base = runtime;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr ? tmp : "/tmp";
  }
  std::string name = signin_dir_name(std::getenv("HOME"));
  if (base.empty()) return name;
  if (base.back() != '/') base.push_back('/');
  return base + name;
}

}  // namespace shared_signin
