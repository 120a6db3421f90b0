/*
 * Prepares a private folder and writes files into it with plain system calls, turning every failed
 * step into a status that carries the os error text. The folder has to exist before a file can be
 * created in it, and the file before bytes can be appended. Nothing is kept between calls: each
 * one opens its own descriptor and closes it on return, so a file can grow over many appends.
 */
#include "src/main/download_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "src/main/os_error.h"

namespace {

// Owns one descriptor.
struct FileDescriptor {
  int fd;
  explicit FileDescriptor(int value) : fd(value) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
};

support::Status<> os_failure(int error_number) {
  return support::fail(os_error_text(error_number));
}

// Works from the outermost missing directory inwards: for /a/b/c with only /a present it recurses
// up to /a, then makes /a/b and /a/b/c. Links are followed here, unlike for the folder itself.
support::Status<> create_parents(const std::filesystem::path& dir) {
  if (dir.empty()) return support::ok_status();
  struct stat info;
  if (::stat(dir.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? support::ok_status() : os_failure(ENOTDIR);
  }
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    auto parent = create_parents(dir.parent_path());
    if (!parent) return parent;
  }
  // EEXIST counts as success because another process may have made the directory since the stat.
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return os_failure(errno);
  return support::ok_status();
}

}  // namespace

std::filesystem::path download_folder_path() {
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "zelto-update";
}

support::Status<> prepare_download_folder(const std::filesystem::path& folder) {
  auto parents = create_parents(folder.parent_path());
  if (!parents) return parents;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_failure(errno);
  struct stat info;
  // After EEXIST the entry could be anything, so it is examined itself; stat would follow a link
  // and describe its target.
  if (::lstat(folder.c_str(), &info) != 0) return os_failure(errno);
  if (S_ISLNK(info.st_mode) || info.st_uid != ::geteuid()) return os_failure(EACCES);
  if (!S_ISDIR(info.st_mode)) return os_failure(EEXIST);
  // An existing folder with mode 0755 gives 055 here and is narrowed; 0700 gives 0 and is left
  // alone.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return os_failure(errno);
  return support::ok_status();
}

support::Status<> create_empty_file(const std::filesystem::path& file) {
  FileDescriptor fd(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.fd < 0) return os_failure(errno);
  return support::ok_status();
}

support::Status<> append_to_file(const std::filesystem::path& file, const uint8_t* data,
                                 std::size_t size) {
  // Without O_CREAT a missing file is an error, not a new file.
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (fd.fd < 0) return os_failure(errno);
  // One write may take fewer bytes than asked, so the rest is offered again until nothing is left.
  while (size > 0) {
    const ssize_t written = ::write(fd.fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return support::ok_status();
}
