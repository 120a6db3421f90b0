// Script string literals and the boot language.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "src/main/script_text.h"
#include "src/main/unicode_text.h"

namespace {

struct QuoteCase {
  std::string input;
  std::string literal;
};

TEST(ScriptText, QuotesEveryCharacterClassAsItsRowSays) {
  const QuoteCase cases[] = {
      {"", "\"\""},
      {"https://a.example/x?y=1", "\"https://a.example/x?y=1\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {std::string("a\0b", 3), "\"a\\0b\""},
      {std::string("a\0"
                   "1",
                   3),
       "\"a\\u{0}1\""},  // not the octal escape \01
      {"\t\n\r", "\"\\t\\n\\r\""},
      {"it's ok", "\"it's ok\""},
      {"\x01", "\"\\u{1}\""},
      {"\x1f\x7f", "\"\\u{1f}\\u{7f}\""},
      {"\xc2\x80\xc2\x9f", "\"\\u{80}\\u{9f}\""},                 // C1 controls
      {"\xc2\xa0", "\"\\u{a0}\""},                                // no-break space
      {"\xe3\x80\x80", "\"\\u{3000}\""},                          // ideographic space
      {"\xe2\x80\xa8\xe2\x80\xa9", "\"\\u{2028}\\u{2029}\""},     // Zl, Zp
      {"\xc2\xad", "\"\\u{ad}\""},                                // soft hyphen, Cf
      {"\xe2\x80\x8b\xe2\x80\x8f", "\"\\u{200b}\\u{200f}\""},     // Cf
      {"\xe2\x81\xa0\xef\xbb\xbf", "\"\\u{2060}\\u{feff}\""},     // Cf
      {"e\xcc\x81", "\"e\\u{301}\""},                             // combining acute
      {"\xe2\x9d\xa4\xef\xb8\x8f", "\"\xe2\x9d\xa4\\u{fe0f}\""},  // variation selector
      {"\xe2\x80\x8c", "\"\\u{200c}\""},                          // ZWNJ: Grapheme_Extend
      {"\xee\x80\x80", "\"\\u{e000}\""},                          // private use
      {"\xf4\x8f\xbf\xbf", "\"\\u{10ffff}\""},                    // unassigned
      {"\xcd\xb8", "\"\\u{378}\""},                               // unassigned in BMP
      {"q=\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "\"q=\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\""},  // Persian
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // emoji stays
      {"https://h/\"\\\xc2\xa0", "\"https://h/\\\"\\\\\\u{a0}\""},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(quote_script_text(c.input), c.literal) << "input bytes: " << c.input.size();
  }
}

TEST(ScriptText, BytesThatAreNotUtf8StandForTheReplacementCharacter) {
  EXPECT_EQ(quote_script_text("a\xff\xc3"), "\"a\xef\xbf\xbd\xef\xbf\xbd\"");
  const std::pair<std::string, std::string> cases[] = {
      {"/tmp/zelto-update/a.deb", "/tmp/zelto-update/a.deb"},
      {"/tmp/\xff/a.deb", "/tmp/\xef\xbf\xbd/a.deb"},
      {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},                  // a cut-off sequence: each byte
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xd8\xb3", "\xd8\xb3"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(lossy_utf8(bytes), text);
}

// Sets or unsets the three locale variables for one case, restoring nothing: each test
// begins by setting all three.
void set_locale_env(const std::optional<std::string>& lc_all,
                    const std::optional<std::string>& lc_messages,
                    const std::optional<std::string>& lang) {
  const std::pair<const char*, const std::optional<std::string>*> vars[] = {
      {"LC_ALL", &lc_all}, {"LC_MESSAGES", &lc_messages}, {"LANG", &lang}};
  for (const auto& [name, value] : vars) {
    if (*value) {
      setenv(name, (*value)->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
}

struct BootCase {
  std::optional<std::string> lc_all, lc_messages, lang;
  std::string expected;
};

TEST(BootLanguage, TakesTheFirstTwoBytePrefix) {
  const std::optional<std::string> none;
  const BootCase cases[] = {
      {none, none, "fa_IR.UTF-8", "fa"},
      {"C.UTF-8", none, "fa_IR.UTF-8", "fa"},  // one-letter "c" passes the turn
      {none, none, "EN-us", "en"},
      {none, none, "English", ""},
      {none, none, "12_X", "12"},
      {none, none, "@euro", ""},
      {none, none, "", ""},
      {"", "", "de_DE", "de"},
      {none, none, "\xc3\x89_X", "\xc3\xa9"},  // É lower-cased to é: two bytes
      {none, none, "\xc3\xa9_X", "\xc3\xa9"},
      {none, "pt_BR", "fa", "pt"},
      {" fa", none, "de", "de"},  // no trimming: " fa" has three bytes
      {"fa@latin", none, none, "fa"},
      {"x.y", "ru.KOI8-R", none, "ru"},
      {none, none, none, ""},
      {"POSIX", "C", "C", ""},
      {none, none, "\xe2\x84\xaa", ""},  // Kelvin sign lower-cases to one-byte k
  };
  for (const BootCase& c : cases) {
    set_locale_env(c.lc_all, c.lc_messages, c.lang);
    EXPECT_EQ(boot_language(), c.expected)
        << c.lc_all.value_or("-") << " / " << c.lc_messages.value_or("-") << " / "
        << c.lang.value_or("-");
  }
}

TEST(BootLanguage, SkipsAValueThatIsNotUnicode) {
  set_locale_env("\xff\xfe", std::nullopt, "fa_IR");
  EXPECT_EQ(boot_language(), "fa");
}

}  // namespace
