#include "support/semver/semver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Good {
  const char* text;
  uint64_t major, minor, patch;
  const char* pre;
  const char* build;
};

TEST(ParseVersion, AcceptsValidVersions) {
  const Good cases[] = {
      {"1.0.0", 1, 0, 0, "", ""},
      {"0.0.0", 0, 0, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"18446744073709551615.0.1", 18446744073709551615ull, 0, 1, "", ""},
      {"1.2.3-alpha", 1, 2, 3, "alpha", ""},
      {"1.2.3-alpha.1.0.x-y", 1, 2, 3, "alpha.1.0.x-y", ""},
      {"1.2.3-0a.01b", 1, 2, 3, "0a.01b", ""},  // alphanumerics may start with 0
      {"1.2.3-rc-1", 1, 2, 3, "rc-1", ""},
      {"1.2.3+build.007", 1, 2, 3, "", "build.007"},  // build numbers may have zeros
      {"1.2.3-beta+exp.sha.5114f85", 1, 2, 3, "beta", "exp.sha.5114f85"},
      {"1.2.3---+--", 1, 2, 3, "--", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = semver::parse_version(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->major, c.major);
    EXPECT_EQ(v->minor, c.minor);
    EXPECT_EQ(v->patch, c.patch);
    EXPECT_EQ(v->pre_release, c.pre);
    EXPECT_EQ(v->build_metadata, c.build);
  }
}

TEST(ParseVersion, RejectsInvalidVersions) {
  const char* cases[] = {
      "",
      "1",
      "1.0",
      "1.0.0.0",
      "01.0.0",
      "1.00.0",
      "1.0.00",
      "v1.0.0",
      " 1.0.0",
      "1.0.0 ",
      "1.0.0\n",
      "1.0.-1",
      "1..0",
      "1.0.0-",
      "1.0.0+",
      "1.0.0-01",
      "1.0.0-a..b",
      "1.0.0-a.",
      "1.0.0-é",
      "1.0.0+a+b",
      "1.0.0-a_b",
      "1.0.0+a..b",
      "+1.0.0",
      "1.0.0a",
      "18446744073709551616.0.0",  // one past 64 bits
      "1.0.99999999999999999999",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(semver::parse_version(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
