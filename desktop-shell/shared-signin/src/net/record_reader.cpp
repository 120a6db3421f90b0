// The strict reader of the stored record text: object or array form, each field once,
// integers without fraction or exponent. Any failure means "no record".
#include <limits>

#include "desktop-shell/shared-signin/src/net/internal.h"

namespace shared_signin {
namespace {

enum class Field { v, user_id, refresh_token, updated_at, skipped };

struct RecordSax {
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  SharedRecord record;
  bool seen[4] = {false, false, false, false};
  int depth = 0;
  bool array_form = false;
  size_t elements = 0;
  Field current = Field::skipped;

  // Called before each value: picks the field for array elements and refuses a scalar
  // at the top.
  bool begin_value() {
    if (depth == 0) return false;
    if (depth == 1 && array_form) {
      if (elements >= 4) return false;
      current = static_cast<Field>(elements++);
    }
    return true;
  }
  bool is_field() const { return depth == 1 && current != Field::skipped; }
  bool mark(Field f) {
    auto i = static_cast<size_t>(f);
    if (seen[i]) return false;
    seen[i] = true;
    return true;
  }

  bool null() { return begin_value() && !is_field(); }
  bool boolean(bool) { return begin_value() && !is_field(); }
  bool number_float(number_float_t, const string_t&) { return begin_value() && !is_field(); }
  bool binary(binary_t&) { return false; }
  bool number_unsigned(number_unsigned_t n) {
    if (!begin_value()) return false;
    if (!is_field()) return true;
    if (current == Field::v) {
      if (n > 255) return false;
      record.v = static_cast<uint8_t>(n);
      return mark(Field::v);
    }
    if (current == Field::updated_at) {
      if (n > static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max())) return false;
      record.updated_at = static_cast<int64_t>(n);
      return mark(Field::updated_at);
    }
    return false;
  }
  bool number_integer(number_integer_t n) {
    if (!begin_value()) return false;
    if (!is_field()) return true;
    if (current == Field::v) {
      if (n < 0 || n > 255) return false;
      record.v = static_cast<uint8_t>(n);
      return mark(Field::v);
    }
    if (current == Field::updated_at) {
      record.updated_at = n;
      return mark(Field::updated_at);
    }
    return false;
  }
  bool string(string_t& s) {
    if (!begin_value()) return false;
    if (!is_field()) return true;
    if (current == Field::user_id) {
      record.user_id = std::move(s);
      return mark(Field::user_id);
    }
    if (current == Field::refresh_token) {
      record.refresh_token = std::move(s);
      return mark(Field::refresh_token);
    }
    return false;
  }
  bool start_object(size_t) { return start_container(false); }
  bool start_array(size_t) { return start_container(true); }
  bool start_container(bool array) {
    if (depth == 0) {
      array_form = array;
      depth = 1;
      return true;
    }
    if (!begin_value() || is_field()) return false;
    ++depth;
    return true;
  }
  bool key(string_t& k) {
    if (depth != 1) return true;
    if (k == "v")
      current = Field::v;
    else if (k == "user_id")
      current = Field::user_id;
    else if (k == "refresh_token")
      current = Field::refresh_token;
    else if (k == "updated_at")
      current = Field::updated_at;
    else
      current = Field::skipped;
    return !(current != Field::skipped && seen[static_cast<size_t>(current)]);
  }
  bool end_object() {
    --depth;
    return true;
  }
  bool end_array() {
    --depth;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}  // namespace

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
  // The reader takes JSON white space only; a byte-order mark is not white space. A NUL
  // byte is valid nowhere in JSON, but the parser would take one as the end of the text.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos)
    return std::nullopt;
  RecordSax sax;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                 nlohmann::json::input_format_t::json, true))
    return std::nullopt;
  bool complete = sax.seen[0] && sax.seen[1] && sax.seen[2];
  if (sax.array_form) complete = sax.elements == 3 || sax.elements == 4;
  if (!complete || !record_rules_hold(sax.record)) return std::nullopt;
  return std::move(sax.record);
}

}  // namespace shared_signin
