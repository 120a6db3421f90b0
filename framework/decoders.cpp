// Argument decoders of the command channel, with the texts pages receive on a bad argument.
#include <cfloat>
#include <cmath>
#include <limits>

#include "framework/command.h"

namespace shell {
namespace {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return out;
}

// The kind of a JSON value, as the mismatch text names it.
std::string kind_of(const nlohmann::json& value) {
  // The text depends on how the JSON library stores the number, not only on its value: 1.0 is a
  // float here, although it equals an integer.
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_unsigned:
      return "a non-negative integer";
    case nlohmann::json::value_t::number_integer:
      // Signed storage can also hold a non-negative value, for instance a number built in code
      // from an int, so the sign has to be checked.
      return value.get<int64_t>() < 0 ? "a negative integer" : "a non-negative integer";
    case nlohmann::json::value_t::number_float:
      // Also reached by integers too large for 64 bits, which the JSON parser stores as floating
      // point.
      return "a number with a fraction or exponent";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "binary data";
  }
}

// Passing true where text is wanted gives "invalid type: found a boolean, expected a string".
std::string mismatch(const nlohmann::json& found, std::string_view expected) {
  std::string out = "invalid type: found ";
  out.append(kind_of(found)).append(", expected ").append(expected);
  return out;
}

// Nearest float; values past the largest float by half a unit or more become infinities.
float round_to_float(double value) {
  // FLT_MAX is 2^128 - 2^104 and its spacing is 2^104, so adding half of that, 2^103, gives the
  // point where rounding reaches infinity. The explicit tests are needed because converting a
  // double outside the float range is undefined in C++.
  constexpr double kOverflow = static_cast<double>(FLT_MAX) + 0x1p103;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

// The base of the typed decoders below. It has three outcomes: an error for a bytes payload, a
// null pointer for a missing key, and a pointer to the value otherwise. A JSON null under the key
// is a value, not a missing key. The pointer refers into the call's payload, so it must not
// outlive the call or a change to it.
support::Result<const nlohmann::json*> arg_optional_value(const CommandCall& call,
                                                          std::string_view key) {
  const nlohmann::json* payload = call.payload.json();
  if (!payload) {
    std::string detail = "command ";
    detail.append(call.name)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return support::fail(invalid_args(key, call.name, detail));
  }
  // A payload such as an array or a bare string has no named arguments, so every key counts as
  // missing.
  if (!payload->is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = payload->find(key);
  if (it == payload->end()) return static_cast<const nlohmann::json*>(nullptr);
  return &*it;
}

std::string invalid_args_text(const CommandCall& call, std::string_view key,
                              std::string_view detail) {
  return invalid_args(key, call.name, detail);
}

std::string missing_key_text(const CommandCall& call, std::string_view key) {
  std::string detail = "command ";
  detail.append(call.name).append(" missing required key ").append(key);
  return invalid_args(key, call.name, detail);
}

support::Result<std::string> arg_required_text(const CommandCall& call, std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(std::move(found).error());
  const nlohmann::json* value = *found;
  // Only a missing key gets this text. An explicit null goes on to the type check and is reported
  // as "found null, expected a string"; an empty string is accepted.
  if (!value) return support::fail(missing_key_text(call, key));
  if (!value->is_string()) {
    return support::fail(invalid_args(key, call.name, mismatch(*value, "a string")));
  }
  return value->get<std::string>();
}

support::Result<std::optional<std::string>> arg_optional_text(const CommandCall& call,
                                                              std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(std::move(found).error());
  const nlohmann::json* value = *found;
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) {
    return support::fail(invalid_args(key, call.name, mismatch(*value, "a string")));
  }
  return std::optional<std::string>(value->get<std::string>());
}

support::Result<std::optional<double>> arg_optional_f64(const CommandCall& call,
                                                        std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(std::move(found).error());
  const nlohmann::json* value = *found;
  if (!value || value->is_null()) return std::optional<double>();
  if (!value->is_number()) {
    return support::fail(invalid_args(key, call.name, mismatch(*value, "a number")));
  }
  // Integers are accepted too, but beyond 2^53 a double cannot hold each one exactly, so large
  // values may be rounded.
  return std::optional<double>(value->get<double>());
}

support::Result<std::optional<float>> arg_optional_f32(const CommandCall& call,
                                                       std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(std::move(found).error());
  const nlohmann::json* value = *found;
  if (!value || value->is_null()) return std::optional<float>();
  if (!value->is_number()) {
    return support::fail(invalid_args(key, call.name, mismatch(*value, "a number")));
  }
  // Integers convert straight to float: one rounding, not two through double.
  if (value->is_number_unsigned()) return std::optional<float>(float(value->get<uint64_t>()));
  // The unsigned case has to be tested first, because is_number_integer is true for unsigned
  // values as well and reading those as int64_t could change large ones.
  if (value->is_number_integer()) return std::optional<float>(float(value->get<int64_t>()));
  // Floating-point input such as 1e39 exceeds the float range and becomes infinity, not an error.
  return std::optional<float>(round_to_float(value->get<double>()));
}

support::Result<std::optional<uint64_t>> arg_optional_u64(const CommandCall& call,
                                                          std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(std::move(found).error());
  const nlohmann::json* value = *found;
  if (!value || value->is_null()) return std::optional<uint64_t>();
  if (value->is_number_unsigned()) return std::optional<uint64_t>(value->get<uint64_t>());
  // Handles non-negative values kept in signed storage. A negative number falls through to the
  // mismatch text instead of wrapping to a huge unsigned value.
  if (value->is_number_integer() && value->get<int64_t>() >= 0) {
    return std::optional<uint64_t>(static_cast<uint64_t>(value->get<int64_t>()));
  }
  return support::fail(invalid_args(key, call.name, mismatch(*value, "a non-negative integer")));
}

// Fails when the call carries no window record; otherwise the returned copy shares the record with
// the call.
support::Result<ShellWindow> arg_window(const CommandCall& call) {
  if (!call.window.record) {
    return support::fail(std::string("the calling webview of command `") + call.name +
                         "` is not a webview window");
  }
  return call.window;
}

// Only builds the text; arg_state wraps it in a failure when the lookup by type finds nothing.
std::string missing_state_text(std::string_view command, std::string_view key) {
  std::string out = "no state registered for field `";
  out.append(key)
      .append("` of command `")
      .append(command)
      .append("`; register it as managed state before the command runs");
  return out;
}

}  // namespace shell
