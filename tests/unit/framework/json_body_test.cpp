#include <gtest/gtest.h>

#include "framework/internal.h"

namespace {

TEST(JsonBody, DeepOrBrokenTextGivesAClearError) {
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  EXPECT_EQ(shell::detail::parse_json_body(deep).error(),
            "the request body is nested more than 512 levels deep");
  std::string deep_objects;
  for (int i = 0; i < 100000; ++i) deep_objects += "{\"a\":";
  EXPECT_FALSE(shell::detail::parse_json_body(deep_objects).ok());

  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "\"\xff\"", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(shell::detail::parse_json_body(bad).error(), "the request body is not valid JSON");
  }
}

TEST(JsonBody, BracketsInsideStringsDoNotCount) {
  std::string text = "{\"k\":\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"}";
  auto value = shell::detail::parse_json_body(text);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ((*value)["k"].get<std::string>().size(), 4001u);
  std::string nested = std::string(512, '[') + std::string(512, ']');
  EXPECT_TRUE(shell::detail::parse_json_body(nested).ok());
}

TEST(JsonBody, ReplyTextNeverThrowsOnBadUtf8) {
  EXPECT_EQ(shell::detail::json_text(std::string("a\xff")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
