// The URL Pattern tokenizer: strict for pattern strings, lenient for constructor strings.
#include <unicode/uchar.h>

#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == U'$') return true;
  if (first) return c == U'_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START);
  // The two zero-width joiners, U+200C and U+200D, may continue a name but not start one.
  return c == 0x200C || c == 0x200D ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE);
}

namespace {

bool is_ascii(char32_t c) {
  return c < 0x80;
}

struct Tokenizer {
  // Held by reference, so the text must outlive the tokenizer.
  const Text& input;
  Policy policy;
  std::vector<Token> tokens;
  // Start of the token being read; next_index is the read cursor, which may run ahead of it.
  std::size_t index = 0;
  std::size_t next_index = 0;
  char32_t code_point = 0;

  void get_next() { code_point = input[next_index++]; }
  void seek_and_get_next(std::size_t at) {
    next_index = at;
    get_next();
  }
  void add(TokenType type, std::size_t next_position, std::size_t value_position,
           std::size_t value_length) {
    // The token records index before it moves on, so its position is where the token starts even
    // if its value starts later: ":id" at 0 has position 0 and value "id".
    tokens.push_back({type, index, input.substr(value_position, value_length)});
    index = next_position;
  }
  void add_default_length(TokenType type, std::size_t next_position, std::size_t value_position) {
    add(type, next_position, value_position, next_position - value_position);
  }
  void add_default(TokenType type) { add_default_length(type, next_index, index); }
  // False in strict mode (the caller then fails); lenient mode keeps an invalid-char token.
  bool error(std::size_t next_position, std::size_t value_position) {
    // index stays put here, so tokenize reports the start of the token that failed.
    if (policy == Policy::strict) return false;
    add_default_length(TokenType::invalid_char, next_position, value_position);
    return true;
  }
  bool name();
  bool regexp();
};

bool Tokenizer::name() {
  std::size_t position = next_index;
  std::size_t start = position;
  while (position < input.size()) {
    seek_and_get_next(position);
    // next_index is already past the rejected character, but position is not. The token ends at
    // position, and tokenize seeks back to it for the next one.
    if (!is_valid_name_code_point(code_point, position == start)) break;
    position = next_index;
  }
  // No name character followed the colon. In lenient mode the invalid token covers just the colon,
  // and scanning resumes right after it.
  if (position <= start) return error(start, index);
  add_default_length(TokenType::name, position, start);
  return true;
}

bool Tokenizer::regexp() {
  // The opening parenthesis has already been read, so the count starts at one.
  int depth = 1;
  std::size_t position = next_index;
  std::size_t start = position;
  while (position < input.size()) {
    seek_and_get_next(position);
    if (!is_ascii(code_point)) return error(start, index);
    if (position == start && code_point == U'?') return error(start, index);
    if (code_point == U'\\') {
      if (position == input.size() - 1) return error(start, index);
      get_next();
      if (!is_ascii(code_point)) return error(start, index);
      position = next_index;
      continue;
    }
    if (code_point == U')') {
      if (--depth == 0) {
        position = next_index;
        break;
      }
    } else if (code_point == U'(') {
      ++depth;
      if (position == input.size() - 1) return error(start, index);
      std::size_t temporary = next_index;
      get_next();
      // A nested parenthesis must open with "(?": "(a(?:b))" gives the value "a(?:b)", while
      // "(a(b))" is an error.
      if (code_point != U'?') return error(start, index);
      // The "?" was a look ahead; the next round reads it again.
      next_index = temporary;
    }
    position = next_index;
  }
  if (depth != 0) return error(start, index);
  // Leaves out the closing parenthesis: for "(ab)" start is 1 and position 4, so the length is 2.
  // "()" gives 0 and is an error.
  std::size_t length = position - start - 1;
  if (length == 0) return error(start, index);
  add(TokenType::regexp, position, start, length);
  return true;
}

}  // namespace

support::Result<std::vector<Token>> tokenize(const Text& input, Policy policy) {
  Tokenizer t{input, policy, {}};
  while (t.index < input.size()) {
    t.seek_and_get_next(t.index);
    bool ok = true;
    switch (t.code_point) {
      case U'*':
        t.add_default(TokenType::asterisk);
        break;
      case U'+':
      case U'?':
        t.add_default(TokenType::other_modifier);
        break;
      case U'\\':
        if (t.index == input.size() - 1) {
          ok = t.error(t.next_index, t.index);
        } else {
          // The token's position is the backslash, its value the character after it.
          std::size_t escaped_index = t.next_index;
          t.get_next();
          t.add_default_length(TokenType::escaped_char, t.next_index, escaped_index);
        }
        break;
      case U'{':
        t.add_default(TokenType::open);
        break;
      case U'}':
        t.add_default(TokenType::close);
        break;
      case U':':
        ok = t.name();
        break;
      case U'(':
        ok = t.regexp();
        break;
      default:
        t.add_default(TokenType::character);
    }
    if (!ok)
      return support::fail("invalid pattern syntax at code point " + std::to_string(t.index));
  }
  t.add_default_length(TokenType::end, t.index, t.index);
  return std::move(t.tokens);
}

}  // namespace url_pattern::detail
