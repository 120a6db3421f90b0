// Creating and opening the sign-in directory.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "desktop-shell/shared-signin/src/net/internal.h"

namespace shared_signin {

// Creates the sign-in directory with its parents and opens it as a checked descriptor, reporting
// system failures as the path plus the errno text.
std::string errno_text(int error) {
  return std::strerror(error);
}

support::Status<> make_dirs(const std::string& dir) {
  if (dir.empty()) return support::fail("empty directory path");
  // Each prefix that ends before a "/" is a parent; the whole path is the last step.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    // For "/a/b" the steps are "/a" at pos 2 and "/a/b" at pos 4; starting at 1 avoids an empty
    // step before the leading slash.
    if (pos < dir.size() && dir[pos] != '/') continue;
    std::string step = dir.substr(0, pos);
    if (::mkdir(step.c_str(), 0777) == 0) continue;
    // Saved because the stat below can overwrite errno, and the message must give mkdir's reason.
    int error = errno;
    struct stat st;
    if (error == EEXIST && ::stat(step.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return support::fail(step + ": " + errno_text(error));
  }
  return support::ok_status();
}

support::Result<UniqueFd> open_own_dir(const std::string& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return support::fail(dir + ": " + errno_text(errno));
  struct stat st;
  // Asks the open descriptor, not the path, so the owner checked belongs to the very directory
  // returned.
  if (::fstat(fd.get(), &st) != 0) return support::fail(dir + ": " + errno_text(errno));
  if (st.st_uid != ::geteuid()) return support::fail(dir + ": not owned by this user");
  return fd;
}

}  // namespace shared_signin
