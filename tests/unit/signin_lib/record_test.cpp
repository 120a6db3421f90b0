#include <gtest/gtest.h>

#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {
namespace {

const std::string kToken = "abcdefghijklmnop";  // 16 bytes, the shortest allowed

std::string object(const std::string& members) {
  return "{" + members + "}";
}
const std::string kValid =
    object("\"v\":1,\"user_id\":\"u-1\",\"refresh_token\":\"" + kToken + "\",\"updated_at\":7");

TEST(RecordReader, AcceptsTheGrammarItShould) {
  struct Case {
    std::string text;
    int64_t updated_at;
  };
  const Case cases[] = {
      {kValid, 7},
      {" \t\r\n" + kValid + "\n\t ", 7},
      {object("\"updated_at\":-5,\"refresh_token\":\"" + kToken + "\",\"user_id\":\"u-1\",\"v\":1"),
       -5},
      {object("\"v\":1,\"x\":{\"a\":[1,{\"b\":null}],\"v\":2},\"user_id\":\"u-1\",\"y\":[[]],"
              "\"refresh_token\":\"" +
              kToken + "\""),
       0},
      {object("\"v\":1,\"user_id\":\"u-1\",\"refresh_token\":\"" + kToken +
              "\",\"updated_at\":-9223372036854775808"),
       INT64_MIN},
      {object("\"v\":1,\"user_id\":\"u-1\",\"refresh_token\":\"" + kToken +
              "\",\"updated_at\":9223372036854775807"),
       INT64_MAX},
      // Escaped forms of allowed characters, in values and in keys.
      {object("\"\\u0076\":1,\"user_\\u0069d\":\"u\\u002d1\",\"refresh_token\":\"abc\\/"
              "defghijklmnop\""),
       0},
      {"[1,\"u-1\",\"" + kToken + "\"]", 0},
      {"[1,\"u-1\",\"" + kToken + "\",42]", 42},
      // Skipped members: any valid string (a surrogate pair, an escaped control character),
      // and an unknown key more than once.
      {object("\"x\":\"\\ud83d\\ude00\\u0001\",\"\\ud83d\\ude00\":1,\"x\":2," +
              kValid.substr(1, kValid.size() - 2)),
       7},
  };
  // Failures name the row, never the text: it holds a token.
  for (size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    auto record = parse_shared_record(c.text);
    ASSERT_TRUE(record) << "row " << row;
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, "u-1");
    EXPECT_EQ(record->updated_at, c.updated_at);
  }
  EXPECT_TRUE(parse_shared_record(cases[6].text)->refresh_token == "abc/defghijklmnop");
}

TEST(RecordReader, RefusesEverythingElse) {
  const std::string t = "\"" + kToken + "\"";
  const std::string rest = ",\"user_id\":\"u-1\",\"refresh_token\":" + t;
  const std::string cases[] = {
      "",
      "  \n",
      kValid + "x",
      kValid + kValid,
      "\xEF\xBB\xBF" + kValid,
      kValid + std::string(1, '\0'),
      kValid + std::string("\0x", 2),
      "\"text\"",
      "1",
      "null",
      object("\"v\":1,\"v\":1" + rest),
      object("\"v\":1" + rest + ",\"user_id\":\"u-1\""),
      object("\"v\":1" + rest + ",\"updated_at\":1,\"updated_at\":1"),
      object("\"v\":1.0" + rest),
      object("\"v\":1e0" + rest),
      object("\"v\":\"1\"" + rest),
      object("\"v\":2" + rest),
      object("\"v\":0" + rest),
      object("\"v\":256" + rest),
      object("\"v\":-1" + rest),
      object("\"v\":true" + rest),
      object("\"V\":1" + rest),
      object(rest.substr(1)),
      object("\"v\":1,\"refresh_token\":" + t),
      object("\"v\":1,\"user_id\":\"u-1\""),
      object("\"v\":1" + rest + ",\"updated_at\":null"),
      object("\"v\":1" + rest + ",\"updated_at\":\"7\""),
      object("\"v\":1" + rest + ",\"updated_at\":1.5"),
      object("\"v\":1" + rest + ",\"updated_at\":1e3"),
      object("\"v\":1" + rest + ",\"updated_at\":9223372036854775808"),
      object("\"v\":1" + rest + ",\"updated_at\":-9223372036854775809"),
      object("\"v\":1,\"user_id\":42,\"refresh_token\":" + t),
      object("\"v\":1,\"user_id\":[\"u\"],\"refresh_token\":" + t),
      object("\"v\":1,\"user_id\":\"u\t1\",\"refresh_token\":" + t),  // raw tab
      object("\"v\":1,\"user_id\":\"u\x01\",\"refresh_token\":" + t),
      object("\"v\":1,\"user_id\":\"u\\t1\",\"refresh_token\":" + t),  // decoded, then a rule fails
      object("\"v\":1,\"user_id\":\"\xc3\xa9\",\"refresh_token\":" + t),
      object("\"v\":1,\"user_id\":\"\xff\",\"refresh_token\":" + t),
      object("\"v\":1" + rest + ","),
      // The same key once plainly and once escaped is still a duplicate.
      object("\"v\":1,\"\\u0076\":1" + rest),
      // Broken strings fail even where the value would be skipped.
      object("\"x\":\"a\tb\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\x01\":1," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\\ud83d\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\\ude00\\ud83d\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\\ud83dx\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\\q\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\\u12\"," + rest.substr(1) + ",\"v\":1"),
      object("\"x\":\"\xff\"," + rest.substr(1) + ",\"v\":1"),
      // Number forms outside the JSON grammar.
      object("\"v\":01" + rest),
      object("\"v\":+1" + rest),
      object("\"v\":1" + rest + ",\"updated_at\":-"),
      // A decoded surrogate pair in a field is a character outside its alphabet.
      object("\"v\":1,\"user_id\":\"u\\ud83d\\ude00\",\"refresh_token\":" + t),
      "{\"v\":1" + rest,
      "[1,\"u-1\"]",
      "[1,\"u-1\"," + t + ",1,2]",
      "[1,\"u-1\"," + t + ",null]",
      "[\"1\",\"u-1\"," + t + "]",
      "[1,\"u-1\",[" + t + "]]",
      "[]",
      "{}",
  };
  for (size_t row = 0; row < std::size(cases); ++row)
    EXPECT_FALSE(parse_shared_record(cases[row])) << "row " << row;
}

TEST(RecordRules, LengthsAndAlphabets) {
  struct Case {
    std::string user_id, token;
    bool valid;
  };
  const Case cases[] = {
      {std::string(64, 'a'), kToken, true},
      {std::string(65, 'a'), kToken, false},
      {"", kToken, false},
      {"a.b", kToken, false},
      {" u", kToken, false},
      {"A-Za-z0-9_", kToken, true},
      {"u", std::string(15, 'a'), false},
      {"u", std::string(4096, 'a'), true},
      {"u", std::string(4097, 'a'), false},
      {"u", "+-./=_~ABCXYZabcxyz019", true},
      {"u", kToken + " ", false},
      {"u", kToken + "%", false},
      {"u", " " + kToken, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_shared_record(c.user_id, c.token).has_value(), c.valid)
        << c.user_id.substr(0, 10) << " / token of " << c.token.size() << " bytes";
    // The stored text of the same values reads back the same way.
    std::string text =
        "{\"v\":1,\"user_id\":\"" + c.user_id + "\",\"refresh_token\":\"" + c.token + "\"}";
    EXPECT_EQ(parse_shared_record(text).has_value(), c.valid);
  }
}

TEST(RecordRules, TokenAlphabetScan) {
  EXPECT_FALSE(token_has_bad_char(""));
  EXPECT_FALSE(token_has_bad_char("AZaz09+-./=_~"));
  for (std::string bad : std::vector<std::string>{" ", "%", "\"", "a\nb", "\xc3\xa9",
                                                  std::string(1, '\0'), "*", ",", ":"})
    EXPECT_TRUE(token_has_bad_char("abc" + bad)) << bad;
}

TEST(RecordJson, CompactInFieldOrder) {
  auto made = make_shared_record("u_1", kToken);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->v, 1);
  EXPECT_GT(made->updated_at, 1600000000000);
  SharedRecord record = *made;
  record.updated_at = 0;
  std::string text = shared_record_json(record);
  EXPECT_TRUE(text == "{\"v\":1,\"user_id\":\"u_1\",\"refresh_token\":\"" + kToken +
                          "\",\"updated_at\":0}");
  EXPECT_EQ(text.find(' '), std::string::npos);
  record.updated_at = -42;
  EXPECT_TRUE(shared_record_json(record).ends_with(",\"updated_at\":-42}"));
  auto back = parse_shared_record(shared_record_json(record));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->updated_at, -42);
  EXPECT_TRUE(back->refresh_token == kToken);
}

TEST(VaultEntry, FourAttributesAndTheLabel) {
  VaultNames names = vault_names();
  EXPECT_EQ(names.user, "shared");
  EXPECT_TRUE(names.service.ends_with(".desktop.signin"));
  auto entry = open_vault(names);
  ASSERT_TRUE(entry);
  ASSERT_EQ(entry->attributes.size(), 4u);
  EXPECT_EQ(entry->attributes.at("service"), names.service);
  EXPECT_EQ(entry->attributes.at("username"), "shared");
  EXPECT_EQ(entry->attributes.at("target"), "default");
  EXPECT_FALSE(entry->attributes.at("application").empty());
  EXPECT_TRUE(entry->label.starts_with("shared@" + names.service + ":default ("));
  EXPECT_TRUE(entry->label.ends_with(")"));
}

}  // namespace
}  // namespace shared_signin
