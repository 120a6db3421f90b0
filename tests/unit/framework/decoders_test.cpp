#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/command.h"

namespace {

shell::CommandCall call_with(const char* json) {
  shell::CommandCall call;
  call.name = "demo_cmd";
  call.payload.data = nlohmann::json::parse(json);
  return call;
}

shell::CommandCall bytes_call() {
  shell::CommandCall call;
  call.name = "demo_cmd";
  call.payload.data = std::vector<uint8_t>{1, 2, 3};
  return call;
}

const std::string kBytesText =
    "invalid args `k` for command `demo_cmd`: command demo_cmd expected a value for key k but "
    "the IPC call used a bytes payload";

TEST(Decoders, RequiredTextTexts) {
  EXPECT_EQ(*shell::arg_required_text(call_with(R"({"k":"héllo"})"), "k"), "héllo");
  EXPECT_EQ(*shell::arg_required_text(call_with(R"({"k":""})"), "k"), "");

  auto missing = shell::arg_required_text(call_with("{}"), "k");
  EXPECT_EQ(missing.error(),
            "invalid args `k` for command `demo_cmd`: command demo_cmd missing required key k");
  // null is no text for a required key.
  EXPECT_EQ(shell::arg_required_text(call_with(R"({"k":null})"), "k").error(),
            "invalid args `k` for command `demo_cmd`: invalid type: found null, expected a string");
  EXPECT_EQ(shell::arg_required_text(call_with(R"({"k":5})"), "k").error(),
            "invalid args `k` for command `demo_cmd`: invalid type: found a non-negative integer, "
            "expected a string");
  EXPECT_EQ(shell::arg_required_text(bytes_call(), "k").error(), kBytesText);
}

TEST(Decoders, EveryOptionalKindRefusesBytesAndTakesNullAsNone) {
  auto bytes = bytes_call();
  EXPECT_EQ(shell::arg_optional_text(bytes, "k").error(), kBytesText);
  EXPECT_EQ(shell::arg_optional_f32(bytes, "k").error(), kBytesText);
  EXPECT_EQ(shell::arg_optional_f64(bytes, "k").error(), kBytesText);
  EXPECT_EQ(shell::arg_optional_u64(bytes, "k").error(), kBytesText);

  for (const char* json : {"{}", R"({"k":null})", R"({"other":1})"}) {
    SCOPED_TRACE(json);
    auto call = call_with(json);
    EXPECT_FALSE(shell::arg_optional_text(call, "k")->has_value());
    EXPECT_FALSE(shell::arg_optional_f32(call, "k")->has_value());
    EXPECT_FALSE(shell::arg_optional_f64(call, "k")->has_value());
    EXPECT_FALSE(shell::arg_optional_u64(call, "k")->has_value());
  }
}

TEST(Decoders, MismatchNamesFoundAndExpectedKinds) {
  struct Case {
    const char* json;
    const char* found;
  };
  const Case cases[] = {
      {R"({"k":true})", "a boolean"},
      {R"({"k":[1]})", "an array"},
      {R"({"k":{"a":1}})", "an object"},
      {R"({"k":"1.5"})", "a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto call = call_with(c.json);
    std::string prefix = "invalid args `k` for command `demo_cmd`: invalid type: found ";
    EXPECT_EQ(shell::arg_optional_f32(call, "k").error(), prefix + c.found + ", expected a number");
    EXPECT_EQ(shell::arg_optional_f64(call, "k").error(), prefix + c.found + ", expected a number");
  }
  EXPECT_EQ(shell::arg_optional_text(call_with(R"({"k":1.5})"), "k").error(),
            "invalid args `k` for command `demo_cmd`: invalid type: found a number with a "
            "fraction or exponent, expected a string");
}

TEST(Decoders, SinglePrecisionRoundsToNearestFloat) {
  struct Case {
    const char* json;
    float expected;
  };
  const Case cases[] = {
      {R"({"k":1.995})", 1.995f},
      {R"({"k":2})", 2.0f},
      {R"({"k":-0.5})", -0.5f},
      {R"({"k":16777217})", 16777216.0f},  // 2^24 + 1 rounds to even
      {R"({"k":0.1})", 0.1f},
      {R"({"k":3.4028235e38})", std::numeric_limits<float>::max()},
      {R"({"k":1e39})", std::numeric_limits<float>::infinity()},
      {R"({"k":-1e300})", -std::numeric_limits<float>::infinity()},
      {R"({"k":1e-50})", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto value = shell::arg_optional_f32(call_with(c.json), "k");
    ASSERT_TRUE(value.ok());
    ASSERT_TRUE(value->has_value());
    EXPECT_EQ(**value, c.expected);
  }
  EXPECT_EQ(**shell::arg_optional_f64(call_with(R"({"k":1.995})"), "k"), 1.995);
  EXPECT_EQ(**shell::arg_optional_f64(call_with(R"({"k":7})"), "k"), 7.0);
}

TEST(Decoders, UnsignedTakesOnlyPlainNonNegativeIntegers) {
  EXPECT_EQ(**shell::arg_optional_u64(call_with(R"({"k":0})"), "k"), 0u);
  EXPECT_EQ(**shell::arg_optional_u64(call_with(R"({"k":18446744073709551615})"), "k"),
            18446744073709551615u);
  struct Case {
    const char* json;
    const char* found;
  };
  const Case cases[] = {
      {R"({"k":1.0})", "a number with a fraction or exponent"},
      {R"({"k":1e3})", "a number with a fraction or exponent"},
      {R"({"k":2.5})", "a number with a fraction or exponent"},
      {R"({"k":-1})", "a negative integer"},
      {R"({"k":"10"})", "a string"},
      {R"({"k":true})", "a boolean"},
      {R"({"k":18446744073709551616})", "a number with a fraction or exponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(shell::arg_optional_u64(call_with(c.json), "k").error(),
              std::string("invalid args `k` for command `demo_cmd`: invalid type: found ") +
                  c.found + ", expected a non-negative integer");
  }
}

TEST(Decoders, WindowAndStateTexts) {
  auto call = call_with("{}");
  EXPECT_EQ(shell::arg_window(call).error(),
            "the calling webview of command `demo_cmd` is not a webview window");
  // A call without a running application has no state to look in.
  std::string text = shell::missing_state_text("demo_cmd", "slot");
  EXPECT_NE(text.find("`slot`"), std::string::npos);
  EXPECT_NE(text.find("`demo_cmd`"), std::string::npos);
  EXPECT_NE(text.find("register"), std::string::npos);
}

}  // namespace
