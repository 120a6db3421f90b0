#include <unicode/uchar.h>

#include <cstdio>

#include "src/main/script_text.h"
#include "src/main/unicode_text.h"

namespace {

bool needs_escape(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  // A combining mark such as U+0301 would otherwise attach to the character before it, even to the
  // opening quote.
  if (u_hasBinaryProperty(code, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(code)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return c != U' ';
    default:
      return false;
  }
}

}  // namespace

std::string quote_script_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // A byte that is not UTF-8 stands for U+FFFD, which is printable.
    const char32_t c = next_scalar(text, pos).value_or(U'\uFFFD');
    // Each continue goes on to the next scalar of the while loop, past the general handling below
    // the switch.
    switch (c) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case 0:
        // Before a digit, backslash-zero would read as a legacy octal escape: spell it out.
        out += pos < text.size() && text[pos] >= '0' && text[pos] <= '9' ? "\\u{0}" : "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (needs_escape(c)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
      out += escape;
    } else if (c == U'\uFFFD' && pos - start == 1) {
      // A genuine U+FFFD is three bytes long in UTF-8, so a length of one marks a bad byte, which
      // must not be copied through.
      append_utf8(out, c);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  out += '"';
  return out;
}
