// Child processes, os-error texts and the guarded download folder.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "src/main/child_process.h"
#include "src/main/download_folder.h"
#include "src/main/os_error.h"

namespace fs = std::filesystem;

namespace {

TEST(OsError, DisplayTextIsMessageThenNumber) {
  // The numbers are Linux errno values; 40 for a symbolic link loop in particular differs on other
  // systems.
  const std::pair<int, std::string> cases[] = {
      {2, "No such file or directory (os error 2)"},
      {13, "Permission denied (os error 13)"},
      {22, "Invalid argument (os error 22)"},
      {40, "Too many levels of symbolic links (os error 40)"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(os_error_text(number), text);
}

TEST(ChildProcess, ArgumentWithNulIsInvalidArgument) {
  // The system takes arguments as NUL-terminated strings, so a NUL inside one would silently cut
  // it short. The program name is held to the same rule as the arguments. Explicit lengths keep
  // the NULs in these strings.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"true", {std::string("a\0b", 3)}},
      {"true", {"ok", std::string("\0", 1)}},
      {std::string("tr\0ue", 5), {}},
  };
  for (const auto& [program, args] : cases) {
    const auto started = start_child(program, args, {});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Invalid argument (os error 22)");
  }
}

TEST(ChildProcess, MissingProgramIsReportedWithItsErrorNumber) {
  // The failure has to come back from start_child itself, not later as an exit status from
  // wait_child.
  const auto started = start_child("zelto-no-such-program", {}, {});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "No such file or directory (os error 2)");
}

TEST(ChildProcess, WaitGivesTheChildsOwnStatusAndNullStreamsSwallowOutput) {
  // The process id keeps test programs running at the same time from sharing the file.
  const fs::path out = fs::temp_directory_path() / ("zelto-child-" + std::to_string(getpid()));
  // The shell's own output goes to null; what it writes to the file shows it ran.
  const auto started =
      start_child("sh", {"-c", "echo visible; echo ran > '" + out.string() + "'; exit 3"},
                  {ChildStream::kInherit, ChildStream::kNull, ChildStream::kNull});
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(wait_child(*started), 3);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "ran");
  fs::remove(out);

  // `$$` is the shell's own process id, so it kills itself. A child ended by a signal has no exit
  // status, which wait_child reports as an empty optional.
  const auto killed = start_child("sh", {"-c", "kill -9 $$"}, {});
  ASSERT_TRUE(killed.ok());
  EXPECT_EQ(wait_child(*killed), std::nullopt);
}

// Ignored signals and the blocked mask both survive exec, so start_child has to reset each of them
// for the child; resetting one alone would let one of the scripts below reach its exit.
TEST(ChildProcess, StartsWithDefaultSignalsWhateverTheParentSet) {
  // As in the running app: SIGPIPE ignored; and this thread blocks SIGTERM.
  const auto old_pipe = ::signal(SIGPIPE, SIG_IGN);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &old_mask);
  // A shell cannot undo an ignored signal; a child that kept either would exit 3.
  for (const char* script : {"kill -PIPE $$; exit 3", "kill -TERM $$; exit 3"}) {
    const auto started = start_child("sh", {"-c", script}, {});
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_EQ(wait_child(*started), std::nullopt) << script;
  }
  // The mask and the SIGPIPE setting would otherwise carry over into later tests in the same
  // process.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::signal(SIGPIPE, old_pipe);
}

// Gives each test an empty directory of its own and removes it afterwards. SetUp clears it first,
// because an earlier run with the same process id may have left one behind.
class DownloadFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zelto-folder-test-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

mode_t mode_of(const fs::path& path) {
  // lstat describes a link itself and not what it points to, so a link standing in for the folder
  // would not pass for a real one. The mask drops the file type and keeps the permission, setuid,
  // setgid and sticky bits.
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST_F(DownloadFolder, PathFollowsTmpdir) {
  // The variable is read on each call, so the second result changes once it is removed and falls
  // back to /tmp. root_ was already worked out in SetUp.
  setenv("TMPDIR", root_.c_str(), 1);
  EXPECT_EQ(download_folder_path(), root_ / "zelto-update");
  unsetenv("TMPDIR");
  EXPECT_EQ(download_folder_path(), fs::path("/tmp/zelto-update"));
}

TEST_F(DownloadFolder, IsCreatedPrivateWithMissingParents) {
  // Neither "a" nor "b" exists yet. Only the last folder's mode is checked.
  const fs::path folder = root_ / "a" / "b" / "zelto-update";
  ASSERT_TRUE(prepare_download_folder(folder).ok());
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
}

TEST_F(DownloadFolder, WideOwnFolderIsNarrowed) {
  const fs::path folder = root_ / "zelto-update";
  // The mode is set with chmod afterwards because the umask would narrow whatever mode the folder
  // was created with.
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  ASSERT_TRUE(prepare_download_folder(folder).ok());
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(DownloadFolder, LinkIsRefusedAndNothingIsWrittenThroughIt) {
  const fs::path target = root_ / "elsewhere";
  fs::create_directory(target);
  ::chmod(target.c_str(), 0755);
  const fs::path folder = root_ / "zelto-update";
  fs::create_directory_symlink(target, folder);
  const auto status = prepare_download_folder(folder);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Permission denied (os error 13)");
  // The target had mode 0755 before. A chmod that followed the link would have made it 0700, so an
  // unchanged mode shows the refusal came first.
  EXPECT_EQ(mode_of(target), 0755u);
  EXPECT_TRUE(fs::is_empty(target));
}

// A plain file is neither replaced nor accepted as the folder.
TEST_F(DownloadFolder, AFileInTheWayIsAnError) {
  const fs::path folder = root_ / "zelto-update";
  std::ofstream(folder) << "x";
  const auto status = prepare_download_folder(folder);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "File exists (os error 17)");
}

TEST_F(DownloadFolder, FilesAreNeverOpenedThroughALink) {
  const fs::path victim = root_ / "victim";
  std::ofstream(victim) << "keep";
  const fs::path file = root_ / "setup.deb";
  fs::create_symlink(victim, file);
  const auto created = create_empty_file(file);
  ASSERT_FALSE(created.ok());
  // This is the error an open with O_NOFOLLOW gives when the last path component is a link.
  EXPECT_EQ(created.error(), "Too many levels of symbolic links (os error 40)");
  const uint8_t byte = 'x';
  EXPECT_FALSE(append_to_file(file, &byte, 1).ok());
  // "keep" is four bytes: emptying through the link would leave 0, and appending through it would
  // leave 5.
  EXPECT_EQ(fs::file_size(victim), 4u);
}

TEST_F(DownloadFolder, CreateEmptiesAndAppendAddsButNeverCreates) {
  const fs::path file = root_ / "setup.deb";
  const uint8_t bytes[] = {'a', 'b', 'c'};
  // Appending needs create_empty_file to have run first. A missing file is an error and must not
  // appear as a side effect.
  const auto missing = append_to_file(file, bytes, 3);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(file));

  std::ofstream(file) << "old contents";
  ASSERT_TRUE(create_empty_file(file).ok());
  EXPECT_EQ(fs::file_size(file), 0u);
  ASSERT_TRUE(append_to_file(file, bytes, 3).ok());
  // Only the first two of the three bytes are asked for here, so the file ends at 3 + 2 = 5 bytes.
  // Writing from the start instead of the end would leave 3.
  ASSERT_TRUE(append_to_file(file, bytes, 2).ok());
  EXPECT_EQ(fs::file_size(file), 5u);
}

}  // namespace
