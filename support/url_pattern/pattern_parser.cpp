// Pattern strings into parts, and parts back into the canonical pattern string.
#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

// Turns a pattern string into a list of parts and writes such a list back as a pattern string.
// parse_pattern_string tokenizes strictly and gathers literal text in pending_fixed until a group
// or the end flushes it, through the encode callback, as one fixed part; add_part turns each group
// into a part. generate_pattern_string goes the other way and adds braces or a backslash where
// neighbouring pieces would otherwise be read differently. Both depend on the delimiter and prefix
// in ParseOptions, so a list should be written with the options it was parsed with.
ParseOptions default_options() {
  return {};
}
ParseOptions hostname_options() {
  return {U".", U"", false};
}
ParseOptions pathname_options() {
  return {U"/", U"/", false};
}

namespace {

// "*" and a handwritten "(.*)" both end up as a full_wildcard part by comparison with this text.
const Text kFullWildcardRegexp = U".*";

Text escape_regexp_string(const Text& input) {
  Text out;
  for (char32_t c : input) {
    if (Text(U".+*?^${}()[]|/\\").find(c) != Text::npos) out.push_back(U'\\');
    out.push_back(c);
  }
  return out;
}

struct Parser {
  std::vector<Token> tokens;
  // Held by reference, so the callback must outlive the parser.
  const EncodingCallback& encode;
  Text segment_wildcard;
  std::vector<Part> parts;
  Text pending_fixed;
  std::size_t index = 0;
  int next_numeric_name = 0;

  // The pointer returned points into tokens, which must not change while it is in use. The index
  // stays in range because the end token comes last and only the main loop consumes it.
  const Token* try_consume(TokenType type) {
    if (tokens[index].type != type) return nullptr;
    return &tokens[index++];
  }
  // An asterisk token is a modifier here but a wildcard where a group may start, so "**" is a
  // wildcard repeated zero or more times.
  const Token* try_consume_modifier() {
    const Token* t = try_consume(TokenType::other_modifier);
    return t ? t : try_consume(TokenType::asterisk);
  }
  const Token* try_consume_regexp_or_wildcard(const Token* name) {
    const Token* t = try_consume(TokenType::regexp);
    // After a name the asterisk is left for try_consume_modifier: ":id*" repeats the group and is
    // not a name followed by a wildcard.
    if (!name && !t) t = try_consume(TokenType::asterisk);
    return t;
  }
  Text consume_text() {
    Text result;
    while (true) {
      const Token* t = try_consume(TokenType::character);
      if (!t) t = try_consume(TokenType::escaped_char);
      if (!t) break;
      result += t->value;
    }
    return result;
  }
  support::Result<Text> encoded(const Text& value) {
    auto r = encode(to_utf8(value));
    if (!r) return support::fail(r.error());
    return to_text(*r);
  }
  // Encodes the gathered run in one call, so the callback sees neighbouring characters together.
  // An empty run adds no part.
  support::Status<> flush_pending_fixed() {
    if (pending_fixed.empty()) return support::ok_status();
    auto value = encoded(pending_fixed);
    if (!value) return support::fail(value.error());
    pending_fixed.clear();
    Part part;
    part.value = std::move(*value);
    parts.push_back(std::move(part));
    return support::ok_status();
  }
  support::Status<> add_part(const Text& prefix, const Token* name_token,
                             const Token* regexp_or_wildcard, const Text& suffix,
                             const Token* modifier_token);
};

Modifier to_modifier(const Token* token) {
  if (!token) return Modifier::none;
  if (token->value == U"?") return Modifier::optional;
  if (token->value == U"*") return Modifier::zero_or_more;
  return Modifier::one_or_more;
}

support::Status<> Parser::add_part(const Text& prefix, const Token* name_token,
                                   const Token* regexp_or_wildcard, const Text& suffix,
                                   const Token* modifier_token) {
  Modifier modifier = to_modifier(modifier_token);
  // Braces without a group or modifier are just text: "a{b}c" becomes the single fixed part "abc".
  // The suffix can be ignored here and below, because with nothing between them the prefix has
  // already taken all the text.
  if (!name_token && !regexp_or_wildcard && modifier == Modifier::none) {
    pending_fixed += prefix;
    return support::ok_status();
  }
  // Earlier text must become a part before this one is added, or the order of the parts would
  // change.
  if (auto s = flush_pending_fixed(); !s) return s;
  if (!name_token && !regexp_or_wildcard) {
    if (prefix.empty()) return support::ok_status();
    auto value = encoded(prefix);
    if (!value) return support::fail(value.error());
    Part part;
    part.value = std::move(*value);
    part.modifier = modifier;
    parts.push_back(std::move(part));
    return support::ok_status();
  }
  Text regexp_value;
  if (!regexp_or_wildcard)
    regexp_value = segment_wildcard;
  else if (regexp_or_wildcard->type == TokenType::asterisk)
    regexp_value = kFullWildcardRegexp;
  else
    regexp_value = regexp_or_wildcard->value;
  Part part;
  part.type = PartType::regexp;
  // A regexp that spells out the default wildcard is stored as that wildcard, so with "/" as
  // delimiter ":id([^\/]+?)" and ":id" give the same part.
  if (regexp_value == segment_wildcard) {
    part.type = PartType::segment_wildcard;
    regexp_value.clear();
  } else if (regexp_value == kFullWildcardRegexp) {
    part.type = PartType::full_wildcard;
    regexp_value.clear();
  }
  if (name_token) {
    part.name = name_token->value;
  } else {
    for (char c : std::to_string(next_numeric_name++)) part.name.push_back(c);
  }
  // Fixed parts have an empty name and so cannot clash with a group.
  for (const Part& other : parts)
    if (other.name == part.name)
      return support::fail("duplicate group name \"" + to_utf8(part.name) + "\"");
  auto encoded_prefix = encoded(prefix);
  if (!encoded_prefix) return support::fail(encoded_prefix.error());
  auto encoded_suffix = encoded(suffix);
  if (!encoded_suffix) return support::fail(encoded_suffix.error());
  part.value = std::move(regexp_value);
  part.modifier = modifier;
  part.prefix = std::move(*encoded_prefix);
  part.suffix = std::move(*encoded_suffix);
  parts.push_back(std::move(part));
  return support::ok_status();
}

}  // namespace

Text segment_wildcard_regexp(const ParseOptions& options) {
  return U"[^" + escape_regexp_string(options.delimiter) + U"]+?";
}

support::Result<std::vector<Part>> parse_pattern_string(const Text& input,
                                                        const ParseOptions& options,
                                                        const EncodingCallback& encode) {
  auto tokens = tokenize(input, Policy::strict);
  if (!tokens) return support::fail(tokens.error());
  Parser p{std::move(*tokens), encode, segment_wildcard_regexp(options), {}, {}};
  while (p.index < p.tokens.size()) {
    const Token* char_token = p.try_consume(TokenType::character);
    const Token* name_token = p.try_consume(TokenType::name);
    const Token* regexp_or_wildcard = p.try_consume_regexp_or_wildcard(name_token);
    if (name_token || regexp_or_wildcard) {
      Text prefix = char_token ? char_token->value : Text();
      // Only the option's prefix character joins the group. For pathnames "/:id" gets the prefix
      // "/", while the "-" in "-:id" stays fixed text and a modifier does not apply to it.
      if (!prefix.empty() && prefix != options.prefix) {
        p.pending_fixed += prefix;
        prefix.clear();
      }
      if (auto s = p.flush_pending_fixed(); !s) return support::fail(s.error());
      const Token* modifier = p.try_consume_modifier();
      if (auto s = p.add_part(prefix, name_token, regexp_or_wildcard, U"", modifier); !s)
        return support::fail(s.error());
      continue;
    }
    // char_token was consumed above, so it has to be used here or its text would be lost.
    const Token* fixed = char_token ? char_token : p.try_consume(TokenType::escaped_char);
    if (fixed) {
      p.pending_fixed += fixed->value;
      continue;
    }
    if (p.try_consume(TokenType::open)) {
      Text prefix = p.consume_text();
      const Token* name = p.try_consume(TokenType::name);
      const Token* regexp = p.try_consume_regexp_or_wildcard(name);
      Text suffix = p.consume_text();
      if (!p.try_consume(TokenType::close)) return support::fail("a group is not closed by \"}\"");
      const Token* modifier = p.try_consume_modifier();
      if (auto s = p.add_part(prefix, name, regexp, suffix, modifier); !s)
        return support::fail(s.error());
      continue;
    }
    if (auto s = p.flush_pending_fixed(); !s) return support::fail(s.error());
    // Anything else left is misplaced syntax, such as the "+" in "a+": a modifier can follow only
    // a group or braces.
    if (!p.try_consume(TokenType::end)) return support::fail("unexpected token in pattern");
  }
  return std::move(p.parts);
}

// Going byte by byte is fine for UTF-8, since the escaped characters are ASCII and such bytes do
// not occur inside longer sequences.
std::string escape_pattern_string(std::string_view input) {
  std::string out;
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

namespace {

const char* modifier_text(Modifier m) {
  switch (m) {
    case Modifier::optional:
      return "?";
    case Modifier::zero_or_more:
      return "*";
    case Modifier::one_or_more:
      return "+";
    case Modifier::none:
      break;
  }
  return "";
}

bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

}  // namespace

std::string generate_pattern_string(const std::vector<Part>& parts, const ParseOptions& options) {
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
    const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
    if (part.type == PartType::fixed_text) {
      if (part.modifier == Modifier::none) {
        result += escape_pattern_string(to_utf8(part.value));
      } else {
        result +=
            "{" + escape_pattern_string(to_utf8(part.value)) + "}" + modifier_text(part.modifier);
      }
      continue;
    }
    // A name that starts with a digit was numbered by the parser. It is not written out, as
    // parsing numbers the group again.
    bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A bare ":id" would swallow what follows it. Before the text "x" it would read as ":idx", so
    // "{:id}x" is written; before an unnamed group, "(a)" would become the regexp of id. A
    // modifier or a regexp of its own already ends the name.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == Modifier::none && next && next->prefix.empty() && next->suffix.empty()) {
      if (next->type == PartType::fixed_text) {
        needs_grouping = !next->value.empty() && is_valid_name_code_point(next->value[0], false);
      } else {
        needs_grouping = !next->name.empty() && is_ascii_digit(next->name[0]);
      }
    }
    // Without braces the "/" that ends the fixed text would be parsed as this group's prefix:
    // "/{:id}" must not turn into "/:id".
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::fixed_text && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(to_utf8(part.prefix));
    if (custom_name) result += ":" + to_utf8(part.name);
    if (part.type == PartType::regexp) {
      result += "(" + to_utf8(part.value) + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      result += "(" + to_utf8(segment_wildcard_regexp(options)) + ")";
    } else if (part.type == PartType::full_wildcard) {
      // "*" directly after a name or an unmodified group would be read as a modifier, so "(.*)" is
      // written there. Fixed text, an earlier modifier, an opening brace or a prefix in between
      // makes the short form unambiguous.
      if (!custom_name &&
          (!previous || previous->type == PartType::fixed_text ||
           previous->modifier != Modifier::none || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(.*)";
      }
    }
    // The backslash ends the name: for id with the suffix "x" this gives "{:id\x}", where "{:idx}"
    // would name another group.
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(part.suffix[0], false)) {
      result += "\\";
    }
    result += escape_pattern_string(to_utf8(part.suffix));
    if (needs_grouping) result += "}";
    // Comes after the closing brace, so that it covers prefix and suffix as well.
    result += modifier_text(part.modifier);
  }
  return result;
}

}  // namespace url_pattern::detail
