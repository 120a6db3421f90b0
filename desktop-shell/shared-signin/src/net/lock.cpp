// The cross-process device lock: an exclusively created device.lock in the sign-in
// directory, stale 20 s after its last modification.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop-shell/shared-signin/src/net/internal.h"

namespace shared_signin {
namespace {

constexpr const char* kLockName = "device.lock";
constexpr std::chrono::seconds kStaleAfter{20};
constexpr std::chrono::milliseconds kPoll{40};
constexpr std::chrono::seconds kRefreshEvery{5};
// The longest legitimate hold; past it a hung holder is left to go stale.
constexpr std::chrono::seconds kRefreshFor{40};

std::chrono::nanoseconds as_duration(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool older_than_stale(const struct stat& st) {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return as_duration(wall) - as_duration(st.st_mtim) > kStaleAfter;
}

}  // namespace

// What a held lock owns: the directory it lies in, the identity of the file it created,
// and the thread that keeps that file's modification time fresh.
struct DeviceLock::Held {
  std::string path;
  UniqueFd dir_fd;
  dev_t dev = 0;
  ino_t ino = 0;
  std::mutex mutex;
  timespec mtime{};  // the modification time this holder last gave the file
  bool stopping = false;
  std::condition_variable wake;
  std::thread refresher;

  // True while device.lock is still the file this holder created and last touched.
  bool still_ours_locked() {
    struct stat st;
    return ::fstatat(dir_fd.get(), kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev &&
           st.st_ino == ino && same_time(st.st_mtim, mtime);
  }

  bool touch_locked() {
    UniqueFd fd(::openat(dir_fd.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_dev != dev || st.st_ino != ino ||
        !same_time(st.st_mtim, mtime))
      return false;
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::futimens(fd.get(), times) != 0 || ::fstat(fd.get(), &st) != 0) return false;
    mtime = st.st_mtim;
    return true;
  }

  void refresh_loop() {
    auto taken = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> guard(mutex);
    for (auto next = taken + kRefreshEvery; next <= taken + kRefreshFor; next += kRefreshEvery) {
      if (wake.wait_until(guard, next, [this] { return stopping; })) return;
      if (!touch_locked()) return;  // no longer our file: leave it alone
    }
  }

  void stop_refresher() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (refresher.joinable()) refresher.join();
  }
};

DeviceLock::DeviceLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
DeviceLock::DeviceLock(DeviceLock&&) noexcept = default;
DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release();
    held_ = std::move(other.held_);
  }
  return *this;
}
DeviceLock::~DeviceLock() {
  release();
}

const std::string& DeviceLock::path() const {
  static const std::string kNone;
  return held_ ? held_->path : kNone;
}

bool DeviceLock::armed() const {
  return held_ != nullptr;
}

void DeviceLock::release() {
  if (!held_) return;
  held_->stop_refresher();
  {
    std::lock_guard<std::mutex> guard(held_->mutex);
    // A file that a waiter removed as stale and another holder created again is theirs.
    if (held_->still_ours_locked()) ::unlinkat(held_->dir_fd.get(), kLockName, 0);
  }
  held_.reset();
}

void release_device_lock(DeviceLock& lock) {
  lock.release();
}

support::Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir,
                                                           std::chrono::nanoseconds timeout) {
  if (auto made = make_dirs(dir); !made)
    return support::fail(LockError{LockError::Kind::io, made.error()});
  auto dir_fd = open_own_dir(dir);
  if (!dir_fd) return support::fail(LockError{LockError::Kind::io, dir_fd.error()});
  (void)::fchmod(dir_fd->get(), 0700);

  std::string path = dir;
  if (path.back() != '/') path.push_back('/');
  path += kLockName;
  auto start = std::chrono::steady_clock::now();

  for (;;) {
    UniqueFd fd(::openat(dir_fd->get(), kLockName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      std::string pid = std::to_string(::getpid()) + "\n";
      (void)!::write(fd.get(), pid.data(), pid.size());
      auto held = std::make_unique<DeviceLock::Held>();
      struct stat st;
      if (::fstat(fd.get(), &st) == 0) {
        held->dev = st.st_dev;
        held->ino = st.st_ino;
        held->mtime = st.st_mtim;
      }
      fd.reset();
      held->path = std::move(path);
      held->dir_fd = std::move(*dir_fd);
      DeviceLock::Held* raw = held.get();
      try {
        held->refresher = std::thread([raw] { raw->refresh_loop(); });
      } catch (const std::system_error&) {
        // Without the refresher the lock still excludes for 20 s, as the protocol promises.
      }
      return DeviceLock(std::move(held));
    }
    if (errno != EEXIST)
      return support::fail(LockError{LockError::Kind::io, path + ": " + errno_text(errno)});

    struct stat st;
    if (::fstatat(dir_fd->get(), kLockName, &st, 0) == 0 && older_than_stale(st) &&
        ::unlinkat(dir_fd->get(), kLockName, 0) == 0)
      continue;
    if (std::chrono::steady_clock::now() - start >= timeout)
      return support::fail(LockError{LockError::Kind::timeout, "device lock is held"});
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace shared_signin
