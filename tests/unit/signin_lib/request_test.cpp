#include <gtest/gtest.h>

#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {
namespace {

TEST(RequestBody, EscapesExactlyAsTheRequestFormSays) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7f", "\"\x7f\""},
      {"\xc3\xa9\xe2\x86\x92", "\"\xc3\xa9\xe2\x86\x92\""},
      {"\x1b", "\"\\u001b\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(json_string(in), out) << out;
}

TEST(RequestBody, CompactWithKeysInByteOrder) {
  EXPECT_EQ(request_body({{"panel", std::string("tiko-desktop")}}), "{\"panel\":\"tiko-desktop\"}");
  // Bodies that carry a token or a ticket are compared without printing them.
  EXPECT_TRUE(request_body({{"refreshToken", std::string("r+t/=")}, {"everywhere", true}}) ==
              "{\"everywhere\":true,\"refreshToken\":\"r+t/=\"}");
  EXPECT_TRUE(request_body({{"ticket", std::string(" t\n")}}) == "{\"ticket\":\" t\\n\"}");
  // Upper case sorts before lower case, and a non-ASCII key after both.
  EXPECT_EQ(request_body({{"b", false}, {"\xc3\xa9", true}, {"B", true}, {"a", true}}),
            "{\"B\":true,\"a\":true,\"b\":false,\"\xc3\xa9\":true}");
  EXPECT_EQ(request_body({}), "{}");
}

HttpResponse response(long status, std::string body, bool complete = true) {
  return HttpResponse{status, std::move(body), complete};
}

TEST(ReadJsonReply, ClassifiesStatusAndBody) {
  struct Case {
    HttpResponse reply;
    std::optional<NetErrorKind> error;
  };
  std::string deep_ok = std::string(128, '[') + std::string(128, ']');
  std::string too_deep = std::string(129, '[') + std::string(129, ']');
  // Objects count as levels too: n levels of {"a":[ ... ]} pairs.
  auto mixed = [](int pairs, const std::string& core) {
    std::string open, close;
    for (int i = 0; i < pairs; ++i) open += "{\"a\":[", close = "]}" + close;
    return open + core + close;
  };
  const Case cases[] = {
      {response(401, "{}"), NetErrorKind::rejected},
      {response(403, ""), NetErrorKind::rejected},
      {response(400, "{}"), NetErrorKind::unavailable},
      {response(402, "{}"), NetErrorKind::unavailable},
      {response(404, "{}"), NetErrorKind::unavailable},
      {response(429, "{}"), NetErrorKind::unavailable},
      {response(500, "{}"), NetErrorKind::unavailable},
      {response(503, "{}"), NetErrorKind::unavailable},
      {response(199, "{}"), NetErrorKind::unavailable},
      {response(300, "{}"), NetErrorKind::unavailable},
      {response(200, ""), NetErrorKind::bad_reply},
      {response(200, " \n"), NetErrorKind::bad_reply},
      {response(200, "{} x"), NetErrorKind::bad_reply},
      {response(200, "{}{}"), NetErrorKind::bad_reply},
      {response(200, "{\"a\":1", false), NetErrorKind::bad_reply},
      {response(200, "{\"a\":1}", false), NetErrorKind::bad_reply},
      {response(200, "\"\xff\""), NetErrorKind::bad_reply},
      {response(200, "\xEF\xBB\xBF{}"), NetErrorKind::bad_reply},
      {response(200, std::string("{}\0", 3)), NetErrorKind::bad_reply},
      {response(200, std::string("{} \0x", 5)), NetErrorKind::bad_reply},
      {response(200, too_deep), NetErrorKind::bad_reply},
      {response(200, deep_ok), std::nullopt},
      {response(200, mixed(64, "1")), std::nullopt},
      {response(200, mixed(64, "{}")), NetErrorKind::bad_reply},
      {response(200, " \t\r\n{\"a\":1}\n"), std::nullopt},
      {response(204, "null"), std::nullopt},
      {response(299, "\"text\""), std::nullopt},
      {response(201, "[1,2]"), std::nullopt},
      {response(200, "false"), std::nullopt},
  };
  for (const Case& c : cases) {
    auto reply = read_json_reply(c.reply);
    if (c.error) {
      ASSERT_FALSE(reply) << c.reply.status << " " << c.reply.body.substr(0, 20);
      EXPECT_EQ(reply.error(), *c.error) << c.reply.status << " " << c.reply.body.substr(0, 20);
    } else {
      EXPECT_TRUE(reply) << c.reply.status << " " << c.reply.body.substr(0, 20);
    }
  }
}

TEST(ReadJsonReply, LaterDuplicateMemberWins) {
  auto reply = read_json_reply(response(200, "{\"ticket\":\"first\",\"ticket\":\"second\"}"));
  ASSERT_TRUE(reply);
  EXPECT_TRUE((*reply)["ticket"] == "second");
}

TEST(SigninErrorWords, MapFromNetErrors) {
  EXPECT_EQ(signin_error_word(signin_error(NetErrorKind::rejected)), "refused");
  EXPECT_EQ(signin_error_word(signin_error(NetErrorKind::unavailable)), "unavailable");
  EXPECT_EQ(signin_error_word(signin_error(NetErrorKind::bad_reply)), "bad-reply");
  EXPECT_EQ(signin_error_word(signin_error(SigninError::Kind::busy)), "busy");
  EXPECT_EQ(signin_error_word(signin_error(SigninError::Kind::no_vault)), "no-vault");
  EXPECT_EQ(signin_error_word(SigninError{SigninError::Kind::other, "bad-token"}), "bad-token");
}

}  // namespace
}  // namespace shared_signin
