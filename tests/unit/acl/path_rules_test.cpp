// The `path` plugin's text rules and base directories.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/plugins/path_plugin.h"

namespace {

namespace rules = shell::path_rules;

// Repeated slashes collapse, `.` drops out and `..` removes the segment before it. With nothing
// left to remove, a relative path keeps its `..` ("a/../../b" gives "../b") while an absolute one
// drops it ("/../a" gives "/a"). A trailing slash survives, so "a/../" gives "./" but "a/.." gives
// ".".
TEST(PathRules, Normalize) {
  const std::pair<const char*, const char*> table[] = {
      {"", "."},
      {"/", "/"},
      {"//", "/"},
      {"/a//b/../c/.", "/a/c"},
      {"a/../../b", "../b"},
      {"/../a", "/a"},
      {"a/b/", "a/b/"},
      {"./", "./"},
      {"a/..", "."},
      {"a/../", "./"},
      {"../..", "../.."},
  };
  for (auto [in, out] : table) EXPECT_EQ(rules::normalize(in), out) << in;
}

TEST(PathRules, JoinAndResolve) {
  using List = std::vector<std::string>;
  // A leading slash in a later part does not restart the path here, unlike in resolve below. Empty
  // parts add nothing, so a list of them joins to "." just like an empty list.
  EXPECT_EQ(rules::join(List{"a", "b/../c", "/d"}), "a/c/d");
  EXPECT_EQ(rules::join(List{}), ".");
  EXPECT_EQ(rules::join(List{"", ""}), ".");
  EXPECT_EQ(rules::join(List{"/", "a"}), "/a");

  // The last absolute part wins: "/z" discards "/x" and "y". The base "/w" counts only when no
  // part is absolute. The trailing slash of "a/" is dropped, and `..` stops at the root.
  const std::pair<List, const char*> resolved[] = {
      {{"a", "b"}, "/w/a/b"},
      {{"/x", "y", "/z", "q"}, "/z/q"},
      {{}, "/w"},
      {{"a/"}, "/w/a"},
      {{"/"}, "/"},
      {{"..", ".."}, "/"},
  };
  for (const auto& [parts, out] : resolved) EXPECT_EQ(rules::resolve(parts, "/w"), out) << out;
}

TEST(PathRules, Parts) {
  struct Case {
    const char* path;
    const char* dir;
    const char* ext;
    const char* base;
  };
  // Only the last dot of the last segment starts an extension, and a leading dot does not:
  // ".bashrc" has none, "a." has ".", and the dot in "/x.y/z" belongs to the directory.
  const Case table[] = {
      {"/a/b.html", "/a", ".html", "b.html"},
      {"/a/b/", "/a", "", "b"},
      {"a.tar.gz", ".", ".gz", "a.tar.gz"},
      {".bashrc", ".", "", ".bashrc"},
      {"a.", ".", ".", "a."},
      {"/x.y/z", "/x.y", "", "z"},
      {"..", ".", "", ".."},
      {"/", "/", "", ""},
      {"", ".", "", ""},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(rules::dirname(c.path), c.dir);
    EXPECT_EQ(rules::extname(c.path), c.ext);
    EXPECT_EQ(rules::basename(c.path), c.base);
  }
  EXPECT_EQ(rules::basename("/a/b.html", ".html"), "b");
  EXPECT_EQ(rules::basename("/a/b.html", "b.html"), "b.html");  // never the whole part
  // The suffix must end the name exactly; ".htm" occurs inside "b.html" but not at its end.
  EXPECT_EQ(rules::basename("/a/b.html", ".htm"), "b.html");
  EXPECT_TRUE(rules::is_absolute("/a"));
  EXPECT_FALSE(rules::is_absolute("a/b"));
  EXPECT_FALSE(rules::is_absolute(""));
}

TEST(PathRules, BaseDirectories) {
  // An error becomes an empty string through value_or, so a failed lookup shows up as a plain
  // mismatch. The identifier matters only for the app_ names, which append it.
  EXPECT_EQ(rules::base_directory("home", "io.x").value_or(""), g_get_home_dir());
  EXPECT_EQ(rules::base_directory("temp", "io.x").value_or(""), g_get_tmp_dir());
  EXPECT_EQ(rules::base_directory("app_config", "io.x").value_or(""),
            std::string(g_get_user_config_dir()) + "/io.x");
  EXPECT_EQ(rules::base_directory("app_log", "io.x").value_or(""),
            std::string(g_get_user_data_dir()) + "/io.x/logs");
  auto unknown = rules::base_directory("nowhere", "io.x");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "unknown base directory `nowhere`");
}

}  // namespace
