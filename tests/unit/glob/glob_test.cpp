#include "support/glob/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* pattern;
  const char* label;
  bool matches;
};

void check(const Case& c) {
  auto pattern = glob::compile(c.pattern);
  ASSERT_TRUE(pattern) << c.pattern;
  EXPECT_EQ(pattern->source, c.pattern);
  EXPECT_EQ(glob::matches(*pattern, c.label), c.matches)
      << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"";
}

TEST(Glob, WindowLabelPatternsOfTheCapability) {
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"zelto-battle-*", "zelto-battle-", true},
      {"zelto-battle-*", "zelto-battle-x", true},
      {"zelto-battle-*", "zelto-battle-a/b.c", true},
      {"zelto-battle-*", "zelto-game", false},
      {"zelto-battle-*", "Zelto-battle-x", false},
      {"zelto-battle-*", "main", false},
      {"private-*", "private-x", true},
      {"private-*", "private-", true},
      {"private-*", "xprivate-", false},
      {"private-*", "private", false},
  };
  for (const Case& c : cases) check(c);
}

TEST(Glob, WildcardsSetsAndNegation) {
  const Case cases[] = {
      {"*", "", true},
      {"*", ".hidden/path", true},  // no special rule for "/" or a leading "."
      {"a*b*c", "abc", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"w-?", "w-/", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "Cx", false},
      {"[0-9][0-9]", "42", true},
      {"[0-9][0-9]", "4a", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "b", false},
      {"[!a-c]", "", false},
      {"[]a]", "]", true},  // "]" first in a set is a member
      {"[!]]", "]", false},
      {"a\\b", "a\\b", true},  // the backslash is an ordinary character
      {"a\\*", "a\\zzz", true},
      {"a\\*", "a*", false},
      {"[*]", "*", true},
      {"[*]", "x", false},
  };
  for (const Case& c : cases) check(c);
}

TEST(Glob, NulIsRefusedNotCutShort) {
  EXPECT_FALSE(glob::compile(std::string("main\0*", 6)));
  auto main = glob::compile("main");
  ASSERT_TRUE(main);
  EXPECT_FALSE(glob::matches(*main, std::string("main\0x", 6)));
}

}  // namespace
