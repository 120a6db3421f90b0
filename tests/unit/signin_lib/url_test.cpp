#include "desktop-shell/shared-signin/src/url/url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "build_settings.h"

namespace shared_signin {
namespace {

void set_or_unset(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

TEST(SigninDir, FollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> explicit_dir, runtime, tmp, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/y", "/run/user/1", "/t", "/home/user", "/x/y"},
      {"rel dir/", "/run/user/1", "/t", "/home/user", "rel dir/"},
      {"", "/run/user/1", "/t", "/home/user", "/run/user/1/zelto-signin-09ba673d"},
      {std::nullopt, "/run/user/1/", "/t", "/home/user", "/run/user/1/zelto-signin-09ba673d"},
      {std::nullopt, "", "/t", "/home/user", "/t/zelto-signin-09ba673d"},
      {std::nullopt, "", std::nullopt, "/home/user", "/tmp/zelto-signin-09ba673d"},
      {std::nullopt, std::nullopt, "", "/home/user", "zelto-signin-09ba673d"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/tmp/zelto-signin-84222325"},
      {std::nullopt, std::nullopt, std::nullopt, "/home/\xff", "/tmp/zelto-signin-84222325"},
  };
  for (const Case& c : cases) {
    set_or_unset("ZELTO_SIGNIN_DIR", c.explicit_dir);
    set_or_unset("XDG_RUNTIME_DIR", c.runtime);
    set_or_unset("TMPDIR", c.tmp);
    set_or_unset("HOME", c.home);
    EXPECT_EQ(signin_dir(), c.expected) << c.expected;
  }
}

TEST(SigninDir, NameIsTheLowHalfOf64BitFnv1a) {
  EXPECT_EQ(signin_dir_name("/home/user"), "zelto-signin-09ba673d");
  EXPECT_EQ(signin_dir_name(nullptr), "zelto-signin-84222325");
  EXPECT_EQ(signin_dir_name(""), "zelto-signin-84222325");
  // Zero-padded to eight digits whatever the value.
  for (const char* home : {"/", "/root", "/home/a", "/home/\xc3\xa9"})
    EXPECT_EQ(signin_dir_name(home).size(), std::string("zelto-signin-").size() + 8) << home;
}

TEST(PctEncode, KeepsOnlyTheUnreservedBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b/c", "a%20b%2Fc"},   {"~A-z_0.", "~A-z_0."}, {"", ""},
      {"?&=+", "%3F%26%3D%2B"}, {"\xc3\xa9", "%C3%A9"}, {std::string("\0\x7f", 2), "%00%7F"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(pct_encode(in), out) << in;
}

TEST(NextPath, KeepsPathQueryAndFragment) {
  const std::string panel =
      std::string("https://") + settings::kAppHost + "/app/ambrel?standalone=1&sv=1.0.0.2";
  const std::pair<std::string, std::string> cases[] = {
      {panel, "/app/ambrel?standalone=1&sv=1.0.0.2"},
      {"https://h", "/"},
      {"https://h?x=1", "/?x=1"},
      {"https://h#top", "/#top"},
      {"https://h//other/p", "/other/p"},
      {"https://h:8443/p", "/p"},
      {"https://h/a://b", "/a://b"},
      {"h/p", "/p"},
      {"//h/p", "/h/p"},
      {"/p?q", "/p?q"},
      {"", "/"},
      {"mailto:x", "/"},
      {"https://h////p", "/p"},
      {"https://h//", "/"},
      {"  https://h/p?q  ", "/p?q"},
      {"\n\thttps://h/p\r\n", "/p"},
      {"\xE3\x80\x80https://h/p\xC2\xA0", "/p"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(next_path(in), out) << in;
}

TEST(HandoffUrl, CarriesTheEncodedTicketAndNext) {
  const std::string panel =
      std::string("https://") + settings::kAppHost + "/app/ambrel?standalone=1&sv=1.0.0.2";
  std::string url = handoff_url("t+k/1=", next_path(panel));
  EXPECT_EQ(url, std::string("https://") + settings::kAppHost +
                     "/api/sso/session?ticket=t%2Bk%2F1%3D"
                     "&next=%2Fapp%2Fambrel%3Fstandalone%3D1%26sv%3D1.0.0.2");
}

TEST(TextHelpers, TrimAndUtf8) {
  EXPECT_EQ(trim_white_space(" \t\v\f\r\n\xC2\x85 x y\xE2\x80\xA8\xE2\x81\x9F"), "x y");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                             "x"),
            "\xE2\x80\x8B"
            "x");  // zero width: not space
  EXPECT_EQ(trim_white_space("   "), "");
  const std::pair<std::string, bool> utf8[] = {
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xff", false},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\xe2\x82", false},
  };
  for (const auto& [bytes, valid] : utf8) EXPECT_EQ(is_utf8(bytes), valid) << bytes;
}

}  // namespace
}  // namespace shared_signin
