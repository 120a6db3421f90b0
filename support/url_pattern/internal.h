// Pieces of the URL Pattern implementation shared between its source files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/url_pattern/url_pattern.h"

namespace url_pattern::detail {

// Patterns are worked on as code points, as the standard counts them.
using Text = std::u32string;
Text to_text(std::string_view utf8);  // invalid UTF-8 becomes U+FFFD
std::string to_utf8(const Text& text);
std::string to_utf8(char32_t c);

// Tokenizer.
enum class TokenType {
  open,
  close,
  regexp,
  name,
  character,
  escaped_char,
  other_modifier,
  asterisk,
  end,
  invalid_char
};
struct Token {
  TokenType type;
  std::size_t index;  // code point index of the token in the input
  Text value;
};
enum class Policy { strict, lenient };
support::Result<std::vector<Token>> tokenize(const Text& input, Policy policy);
bool is_valid_name_code_point(char32_t c, bool first);

// Pattern-string parser.
enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class Modifier { none, optional, zero_or_more, one_or_more };
struct Part {
  PartType type = PartType::fixed_text;
  Modifier modifier = Modifier::none;
  Text value;  // fixed text, or the regular expression of a regexp part
  Text name;
  Text prefix;
  Text suffix;
};
struct ParseOptions {
  Text delimiter;  // one code point or empty
  Text prefix;     // one code point or empty
  bool ignore_case = false;
};
ParseOptions default_options();
ParseOptions hostname_options();
ParseOptions pathname_options();

using EncodingCallback = std::function<support::Result<std::string>(std::string_view)>;
support::Result<std::vector<Part>> parse_pattern_string(const Text& input,
                                                        const ParseOptions& options,
                                                        const EncodingCallback& encode);
std::string generate_pattern_string(const std::vector<Part>& parts, const ParseOptions& options);
Text segment_wildcard_regexp(const ParseOptions& options);
std::string escape_pattern_string(std::string_view input);

// Matching program built from the parts: a small backtracking matcher with the semantics
// of the regular expression the standard would generate from them.
struct Node {
  enum class Kind { literal, chars, capture, repeat };
  enum class Chars { any, not_line_terminator, not_delimiter };
  Kind kind = Kind::literal;
  Text text;  // literal
  Chars chars = Chars::any;
  char32_t delimiter = 0;
  int min = 0;
  int max = -1;  // -1: unbounded
  bool greedy = true;
  int capture = 0;        // capture: its index; repeat: first capture inside
  int capture_count = 0;  // repeat: captures inside
  std::vector<Node> children;
};
struct Program {
  std::vector<Node> sequence;
  int capture_count = 0;
  bool ignore_case = false;
};
Program build_program(const std::vector<Part>& parts, const ParseOptions& options);
// Whole-input match; the captures (1-based in the standard, 0-based here) on success.
std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>> run_program(
    const Program& program, const Text& input);

// Constructor-string parser.
support::Result<Init, CompileError> parse_constructor_string(const Text& input);

// Canonicalisation callbacks.
support::Result<std::string> canonicalize_protocol(std::string_view value);
support::Result<std::string> canonicalize_username(std::string_view value);
support::Result<std::string> canonicalize_password(std::string_view value);
support::Result<std::string> canonicalize_hostname(std::string_view value,
                                                   std::optional<std::string_view> protocol);
support::Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
support::Result<std::string> canonicalize_port(std::string_view value,
                                               std::optional<std::string_view> protocol);
support::Result<std::string> canonicalize_pathname(std::string_view value);
support::Result<std::string> canonicalize_opaque_pathname(std::string_view value);
support::Result<std::string> canonicalize_search(std::string_view value);
support::Result<std::string> canonicalize_hash(std::string_view value);

// Processing of component dictionaries.
enum class InitType { pattern, url };
// For the url type every component starts as the empty string, as matching asks.
support::Result<Init> process_init(const Init& init, InitType type);

struct CompiledComponent {
  std::string pattern_string;
  std::vector<std::string> group_names;
  Program program;
  bool full_wildcard_only = false;  // the pattern "*": test() then skips the matcher
};
support::Result<CompiledComponent, CompileError> compile_component(const std::string& input,
                                                                   const EncodingCallback& encode,
                                                                   const ParseOptions& options);
bool matches_special_scheme(const CompiledComponent& protocol);

}  // namespace url_pattern::detail

namespace url_pattern {

class UrlPattern {
 public:
  std::array<detail::CompiledComponent, kComponentCount> components;
};

}  // namespace url_pattern
