// quote_script_text: the literal it writes is one ECMAScript string literal whose value is
// the input (each byte that is not UTF-8 read as U+FFFD).
#include "src/main/script_text.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "src/main/unicode_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a double-quoted literal that uses only the escapes \" \\ \0 \t \n \r and
// \u{...}; none when the text is anything else or not valid ECMAScript (a raw line break,
// "\0" before a digit, a code point that is a surrogate or beyond U+10FFFF).
std::optional<std::string> decode_literal(std::string_view literal, const char*& why) {
  why = "the literal is not in double quotes";
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    why = "a raw quote or line break inside the literal";
    if (c == '"' || c == '\n' || c == '\r') return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    why = "an escape other than \\\" \\\\ \\0 \\t \\n \\r \\u{...}";
    if (++i == body.size()) return std::nullopt;
    switch (body[i]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        why = "\\0 before a digit reads as a legacy octal escape";
        if (i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '9') return std::nullopt;
        out += '\0';
        break;
      case 'u': {
        if (i + 1 >= body.size() || body[i + 1] != '{') return std::nullopt;
        size_t end = body.find('}', i + 2);
        if (end == std::string_view::npos || end == i + 2) return std::nullopt;
        uint32_t code = 0;
        for (size_t k = i + 2; k < end; ++k) {
          if (!is_hex(body[k]) || code > 0x10FFFF) return std::nullopt;
          code = code * 16 + std::stoul(std::string(1, body[k]), nullptr, 16);
        }
        why = "\\u{...} of a surrogate or beyond U+10FFFF";
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        append_utf8(out, static_cast<char32_t>(code));
        i = end;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string literal = quote_script_text(text);
  // U+2028 and U+2029 end a line in older engines' string literals.
  if (literal.find("\xE2\x80\xA8") != std::string::npos ||
      literal.find("\xE2\x80\xA9") != std::string::npos || !is_valid_utf8(literal)) {
    fuzz_fail("the literal is valid UTF-8 without U+2028 or U+2029");
  }
  const char* why = "";
  auto value = decode_literal(literal, why);
  if (!value) fuzz_fail(why);
  if (*value != lossy_utf8(text)) fuzz_fail("the literal decodes back to its input");
  return 0;
}
