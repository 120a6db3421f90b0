// The sign-out stamp file and the wall clock of the shared sign-in.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "desktop-shell/shared-signin/src/net/internal.h"
#include "desktop-shell/shared-signin/src/url/url.h"

namespace shared_signin {
namespace {

constexpr const char* kStampName = "signed-out-at";

}  // namespace

int64_t epoch_ms(const timespec& wall) {
  if (wall.tv_sec < 0) return 0;
  return static_cast<int64_t>(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000;
}

int64_t now_ms() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return epoch_ms(wall);
}

int64_t parse_signed_out_at(std::string_view text) {
  std::string_view rest = trim_white_space(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return 0;
  // Accumulated on the negative side, which holds the one extra value.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    int digit = c - '0';
    if (value < (kMin + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return 0;
    value = -value;
  }
  return value;
}

int64_t read_signed_out_at(const std::string& dir) {
  auto dir_fd = open_own_dir(dir);
  if (!dir_fd) return 0;
  UniqueFd fd(::openat(dir_fd->get(), kStampName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return 0;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  if (!is_utf8(text)) return 0;
  return parse_signed_out_at(text);
}

void write_signed_out_at(const std::string& dir, int64_t stamp) {
  auto dir_fd = open_own_dir(dir);
  if (!dir_fd) return;
  UniqueFd fd(::openat(dir_fd->get(), kStampName,
                       O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd) return;
  std::string line = std::to_string(stamp) + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace shared_signin
