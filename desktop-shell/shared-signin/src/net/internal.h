// Helpers shared by the files of the net module; not part of its interface.
#pragma once

#include <unistd.h>

#include <string>

#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {

bool record_rules_hold(const SharedRecord& record);

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Opens the sign-in directory without following a link at its last step and checks that
// it is a directory owned by this user, wherever it lies.
support::Result<UniqueFd> open_own_dir(const std::string& dir);

// The text of an errno value.
std::string errno_text(int error);

}  // namespace shared_signin
