// The shared sign-in's lines on standard error.
#include <unistd.h>

#include <cerrno>

#include "src/signin/signin.h"

void log_signin_line(std::string_view message) {
  // One write per line, so lines from several threads never interleave.
  std::string line = "[zelto-signin] ";
  line.append(message);
  line.push_back('\n');
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}
