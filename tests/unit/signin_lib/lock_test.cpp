#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "temp_dir.h"

namespace shared_signin {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
using testing::TempDir;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A lock file left by some other holder, with its modification time moved by `age`.
void plant_lock(const std::string& dir, std::chrono::seconds age) {
  std::ofstream(dir + "/device.lock") << "1\n";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec times[2] = {now, now};
  times[1].tv_sec -= age.count();
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/device.lock").c_str(), times, 0), 0);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(DeviceLock, TakenHeldAndReleased) {
  TempDir base;
  std::string dir = base / "nested/signin";
  auto lock = acquire_device_lock(dir, seconds(3));
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->armed());
  EXPECT_EQ(lock->path(), dir + "/device.lock");
  EXPECT_EQ(read_file(dir + "/device.lock"), std::to_string(getpid()) + "\n");
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  release_device_lock(*lock);
  EXPECT_FALSE(lock->armed());
  EXPECT_FALSE(exists(dir + "/device.lock"));
  release_device_lock(*lock);  // a second release does nothing

  // A wider directory is narrowed again; a lock whose file is already gone releases quietly.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  {
    auto again = acquire_device_lock(dir, seconds(3));
    ASSERT_TRUE(again);
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(unlink((dir + "/device.lock").c_str()), 0);
  }
  EXPECT_FALSE(exists(dir + "/device.lock"));
}

TEST(DeviceLock, DroppingAnArmedGuardReleases) {
  TempDir dir;
  {
    auto lock = acquire_device_lock(dir.path(), seconds(3));
    ASSERT_TRUE(lock);
  }
  EXPECT_FALSE(exists(dir / "device.lock"));
}

TEST(DeviceLock, YoungLockTimesOutAfterTheTimeout) {
  TempDir dir;
  plant_lock(dir.path(), seconds(10));
  auto start = Clock::now();
  auto lock = acquire_device_lock(dir.path(), seconds(3));
  double waited = seconds_since(start);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::timeout);
  EXPECT_GE(waited, 3.0);
  EXPECT_LT(waited, 4.0);
  EXPECT_EQ(read_file(dir / "device.lock"), "1\n");  // the other holder's file is untouched
}

TEST(DeviceLock, StaleLockIsTakenAtOnce) {
  TempDir dir;
  plant_lock(dir.path(), seconds(21));
  auto start = Clock::now();
  auto lock = acquire_device_lock(dir.path(), seconds(3));
  ASSERT_TRUE(lock);
  EXPECT_LT(seconds_since(start), 0.5);
  EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(getpid()) + "\n");
}

TEST(DeviceLock, FutureModificationTimeIsNotStale) {
  TempDir dir;
  plant_lock(dir.path(), seconds(-3600));
  auto lock = acquire_device_lock(dir.path(), milliseconds(500));
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::timeout);
}

TEST(DeviceLock, DirectoryMustBeARealDirectoryOfThisUser) {
  TempDir base;
  std::string real = base / "real";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(symlink(real.c_str(), (base / "link").c_str()), 0);
  auto through_link = acquire_device_lock(base / "link", seconds(1));
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().kind, LockError::Kind::io);
  EXPECT_FALSE(exists(real + "/device.lock"));

  std::ofstream(base / "file") << "x";
  auto on_file = acquire_device_lock(base / "file", seconds(1));
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error().kind, LockError::Kind::io);

  if (geteuid() == 0) {  // only root can hand a directory to someone else
    std::string foreign = base / "foreign";
    ASSERT_EQ(mkdir(foreign.c_str(), 0777), 0);
    ASSERT_EQ(chown(foreign.c_str(), 4242, 4242), 0);
    auto not_ours = acquire_device_lock(foreign, seconds(1));
    ASSERT_FALSE(not_ours);
    EXPECT_EQ(not_ours.error().kind, LockError::Kind::io);
    EXPECT_FALSE(exists(foreign + "/device.lock"));
  }
}

TEST(DeviceLock, RefreshAndReleaseLeaveAFileThatIsNotItsOwn) {
  TempDir dir;
  auto lock = acquire_device_lock(dir.path(), seconds(3));
  ASSERT_TRUE(lock);
  // A waiter took ours for stale and another holder created the file anew.
  ASSERT_EQ(unlink((dir / "device.lock").c_str()), 0);
  plant_lock(dir.path(), seconds(10));
  struct stat before;
  ASSERT_EQ(stat((dir / "device.lock").c_str(), &before), 0);
  std::this_thread::sleep_for(milliseconds(5500));  // past the first refresh
  struct stat after;
  ASSERT_EQ(stat((dir / "device.lock").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the other holder's file was touched";
  release_device_lock(*lock);
  EXPECT_EQ(read_file(dir / "device.lock"), "1\n");
}

TEST(DeviceLock, BusyHolderIsNotOvertaken) {
  TempDir dir;
  auto start = Clock::now();
  auto holder = acquire_device_lock(dir.path(), seconds(3));
  ASSERT_TRUE(holder);
  for (int waiter_at : {21, 27}) {
    std::this_thread::sleep_until(start + seconds(waiter_at));
    auto waiter = acquire_device_lock(dir.path(), seconds(3));
    ASSERT_FALSE(waiter) << "overtaken after " << waiter_at << " s";
    EXPECT_EQ(waiter.error().kind, LockError::Kind::timeout);
  }
  EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(getpid()) + "\n");
  release_device_lock(*holder);
  auto next = acquire_device_lock(dir.path(), milliseconds(100));
  EXPECT_TRUE(next);
}

TEST(DeviceLock, HungHolderStillGoesStale) {
  TempDir dir;
  auto start = Clock::now();
  auto hung = acquire_device_lock(dir.path(), seconds(3));
  ASSERT_TRUE(hung);
  // Kept fresh for 40 s at most, so stale 20 s after the last refresh.
  std::this_thread::sleep_until(start + seconds(62));
  auto next_start = Clock::now();
  auto next = acquire_device_lock(dir.path(), seconds(3));
  ASSERT_TRUE(next);
  EXPECT_LT(seconds_since(next_start), 0.5);
  release_device_lock(*hung);  // the file is the new holder's now: left alone
  EXPECT_TRUE(exists(dir / "device.lock"));
  release_device_lock(*next);
  EXPECT_FALSE(exists(dir / "device.lock"));
}

TEST(DeviceLock, ProcessesNeverOverlap) {
  TempDir dir;
  const std::string journal = dir / "journal";
  constexpr int kProcesses = 8, kRounds = 50;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int out = open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      std::string me = std::to_string(getpid());
      for (int round = 0; round < kRounds; ++round) {
        auto lock = acquire_device_lock(dir.path(), seconds(60));
        if (!lock) _exit(2);
        std::string enter = "+" + me + "\n", leave = "-" + me + "\n";
        if (write(out, enter.data(), enter.size()) < 0) _exit(3);
        usleep(500);
        if (write(out, leave.data(), leave.size()) < 0) _exit(3);
        release_device_lock(*lock);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Every entry is followed by the same process leaving before anyone else enters.
  std::istringstream lines(read_file(journal));
  std::string enter, leave;
  int pairs = 0;
  while (std::getline(lines, enter)) {
    ASSERT_TRUE(std::getline(lines, leave));
    ASSERT_EQ(enter[0], '+');
    ASSERT_EQ(leave, "-" + enter.substr(1));
    ++pairs;
  }
  EXPECT_EQ(pairs, kProcesses * kRounds);
  EXPECT_FALSE(exists(dir / "device.lock"));
}

}  // namespace
}  // namespace shared_signin
