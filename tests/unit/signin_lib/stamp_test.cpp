#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "temp_dir.h"

namespace shared_signin {
namespace {

using testing::TempDir;

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StampText, ParsesASignedDecimal) {
  const std::pair<std::string, int64_t> cases[] = {
      {"1735689600123\n", 1735689600123},
      {"  42 \n", 42},
      {"\xC2\xA0"
       "42\xE3\x80\x80",
       42},
      {"+5", 5},
      {"-5", -5},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"99999999999999999999", 0},
      {"12ab", 0},
      {"1.5", 0},
      {"-", 0},
      {"+", 0},
      {"", 0},
      {"\n", 0},
      {"1 2", 0},
      {"+-1", 0},
      {"0x10", 0},
      {"\xD9\xA1", 0},  // a non-ASCII digit
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_signed_out_at(text), value) << text;
}

TEST(StampFile, ReadsTheFileOrGivesZero) {
  TempDir dir;
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);  // no file
  write_file(dir / "signed-out-at", " 77\n");
  EXPECT_EQ(read_signed_out_at(dir.path()), 77);
  write_file(dir / "signed-out-at", "7\xff");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);  // not UTF-8
  write_file(dir / "signed-out-at", "");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  EXPECT_EQ(read_signed_out_at(dir / "missing"), 0);

  // A link in place of the stamp is not followed.
  write_file(dir / "elsewhere", "99\n");
  std::remove((dir / "signed-out-at").c_str());
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "signed-out-at").c_str()), 0);
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  write_signed_out_at(dir.path(), 5);
  EXPECT_EQ(read_file(dir / "elsewhere"), "99\n");

  // Nor is a link in place of the directory.
  TempDir other;
  write_file(other / "signed-out-at", "12\n");
  ASSERT_EQ(symlink(other.path().c_str(), (dir / "linked").c_str()), 0);
  EXPECT_EQ(read_signed_out_at(dir / "linked"), 0);
}

TEST(StampFile, WritesDigitsAndOneLineFeed) {
  TempDir dir;
  for (int64_t stamp : {int64_t{1735689600123}, int64_t{-3}, int64_t{0}}) {
    write_signed_out_at(dir.path(), stamp);
    EXPECT_EQ(read_file(dir / "signed-out-at"), std::to_string(stamp) + "\n");
    EXPECT_EQ(read_signed_out_at(dir.path()), stamp);
  }
  write_file(dir / "signed-out-at", "1234567890123456789 and more\n");
  write_signed_out_at(dir.path(), 9);
  EXPECT_EQ(read_file(dir / "signed-out-at"), "9\n");  // truncated, not overwritten in part
}

TEST(Clock, MillisecondsSinceTheEpoch) {
  EXPECT_EQ(epoch_ms({1, 999900000}), 1999);
  EXPECT_EQ(epoch_ms({0, 0}), 0);
  EXPECT_EQ(epoch_ms({-1, 500000000}), 0);
  EXPECT_EQ(epoch_ms({1735689600, 123456789}), 1735689600123);
  int64_t before = now_ms();
  EXPECT_GT(before, 1600000000000);
  EXPECT_GE(now_ms(), before);
}

TEST(MakeDirs, CreatesParentsAndAcceptsExisting) {
  TempDir dir;
  std::string deep = dir / "a/b/c";
  ASSERT_TRUE(make_dirs(deep));
  struct stat st;
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(make_dirs(deep));
  EXPECT_TRUE(make_dirs(deep + "/"));
  write_file(dir / "file", "x");
  EXPECT_FALSE(make_dirs(dir / "file/sub"));
}

}  // namespace
}  // namespace shared_signin
