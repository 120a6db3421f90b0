// Compiling patterns from dictionaries and constructor strings; matching inputs.
#include "support/url_pattern/url_pattern.h"

#include "support/url/url.h"
#include "support/url_pattern/internal.h"

namespace url_pattern {

namespace detail {

// Parses one component and derives from its parts the canonical string, the match program and the
// group names. A syntax error is reported as invalid, a regular-expression group as unsupported,
// so callers can tell the two apart.
support::Result<CompiledComponent, CompileError> compile_component(const std::string& input,
                                                                   const EncodingCallback& encode,
                                                                   const ParseOptions& options) {
  auto parts = parse_pattern_string(to_text(input), options, encode);
  if (!parts) return support::fail(CompileError{CompileError::Kind::invalid, parts.error()});
  CompiledComponent component;
  for (const Part& part : *parts) {
    if (part.type == PartType::regexp)
      return support::fail(CompileError{
          CompileError::Kind::unsupported,
          "regular-expression groups are not supported: (" + to_utf8(part.value) + ")"});
    // One name per part that is not fixed text, in part order; match_component pairs these names
    // with the captures by index.
    if (part.type != PartType::fixed_text) component.group_names.push_back(to_utf8(part.name));
  }
  component.pattern_string = generate_pattern_string(*parts, options);
  component.program = build_program(*parts, options);
  // Holds for a lone "*" and lets test skip the program. A modifier, prefix or suffix would change
  // what the part accepts, so each must be absent.
  component.full_wildcard_only = parts->size() == 1 &&
                                 (*parts)[0].type == PartType::full_wildcard &&
                                 (*parts)[0].modifier == Modifier::none &&
                                 (*parts)[0].prefix.empty() && (*parts)[0].suffix.empty();
  return component;
}

// Runs the compiled protocol rather than comparing text, so a pattern such as "http{s}?" counts as
// special because it matches "http".
bool matches_special_scheme(const CompiledComponent& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"})
    if (run_program(protocol.program, to_text(scheme))) return true;
  return false;
}

namespace {

// Looks for a bracket at the start, also behind "{" or a backslash: "[::1]", "{[::1]}" and
// "\[::1\]" all qualify.
bool hostname_pattern_is_ipv6(const std::string& value) {
  if (value.size() < 2) return false;
  return value[0] == '[' || ((value[0] == '{' || value[0] == '\\') && value[1] == '[');
}

std::optional<ComponentMatch> match_component(const CompiledComponent& component,
                                              const std::string& input) {
  Text text = to_text(input);
  auto captures = run_program(component.program, text);
  if (!captures) return std::nullopt;
  ComponentMatch result;
  result.input = input;
  for (std::size_t i = 0; i < component.group_names.size(); ++i) {
    const auto& c = (*captures)[i];
    std::optional<std::string> value;
    // Capture offsets count code points, so the slice comes from the decoded text, not from the
    // input bytes. A group that took no part stays empty of any value, which differs from one that
    // matched "".
    if (c) value = to_utf8(text.substr(c->first, c->second - c->first));
    result.groups.emplace_back(component.group_names[i], std::move(value));
  }
  return result;
}

std::optional<Match> match_values(const UrlPattern& pattern,
                                  const std::array<std::string, kComponentCount>& values) {
  Match match;
  for (std::size_t i = 0; i < kComponentCount; ++i) {
    auto m = match_component(pattern.components[i], values[i]);
    // One component that does not match rejects the whole input.
    if (!m) return std::nullopt;
    match.components[i] = std::move(*m);
  }
  return match;
}

}  // namespace

}  // namespace detail

using namespace detail;
using C = Component;

Compiled compile_init(const Init& init, Options options) {
  auto processed = process_init(init, InitType::pattern);
  if (!processed)
    return support::fail(CompileError{CompileError::Kind::invalid, processed.error()});
  Init& p = *processed;
  // An absent component matches anything. After this loop each one has a value, which the
  // dereferences below rely on.
  for (auto& component : p.components)
    if (!component) component = "*";
  // A port that is the scheme's default is written as the empty port, the form the URL Standard
  // gives it: protocol "https" with port "443" compiles an empty port pattern.
  auto default_port = url::default_port(*p[C::protocol]);
  if (url::is_special_scheme(*p[C::protocol]) && default_port &&
      *p[C::port] == std::to_string(*default_port))
    p[C::port] = "";

  auto result = std::make_shared<UrlPattern>();
  auto compile_into = [&](C c, const EncodingCallback& encode,
                          const ParseOptions& parse_options) -> support::Status<CompileError> {
    auto compiled = compile_component(*p[c], encode, parse_options);
    if (!compiled) return support::fail(compiled.error());
    result->components[static_cast<std::size_t>(c)] = std::move(*compiled);
    return support::Unit{};
  };
  // Adapts a canonicalizer that also takes a protocol to the one-argument callback, passing no
  // protocol.
  auto no_protocol = [](auto canonicalize) {
    return [canonicalize](std::string_view v) { return canonicalize(v, std::nullopt); };
  };
  // Of the options, ignore_case reaches just the pathname, search and hash; the components before
  // them compile without it.
  ParseOptions compile_options = default_options();
  compile_options.ignore_case = options.ignore_case;
  ParseOptions path_options = pathname_options();
  path_options.ignore_case = options.ignore_case;

  // The steps form a chain: after the first failure the later ones are skipped, and that error is
  // returned at the end.
  support::Status<CompileError> s =
      compile_into(C::protocol, canonicalize_protocol, default_options());
  if (s) s = compile_into(C::username, canonicalize_username, default_options());
  if (s) s = compile_into(C::password, canonicalize_password, default_options());
  if (s) {
    if (hostname_pattern_is_ipv6(*p[C::hostname]))
      s = compile_into(C::hostname, canonicalize_ipv6_hostname, hostname_options());
    else
      s = compile_into(C::hostname, no_protocol(canonicalize_hostname), hostname_options());
  }
  if (s) s = compile_into(C::port, no_protocol(canonicalize_port), default_options());
  if (s) {
    // Reads the compiled protocol, so the protocol must be compiled before the pathname. A
    // protocol that can match a special scheme gets the path rules; the others get the opaque path
    // rules.
    if (matches_special_scheme(result->components[0]))
      s = compile_into(C::pathname, canonicalize_pathname, path_options);
    else
      s = compile_into(C::pathname, canonicalize_opaque_pathname, compile_options);
  }
  if (s) s = compile_into(C::search, canonicalize_search, compile_options);
  if (s) s = compile_into(C::hash, canonicalize_hash, compile_options);
  if (!s) return support::fail(s.error());
  // Callers get a pointer to const, so a compiled pattern can be shared without being changed
  // through it.
  return std::shared_ptr<const UrlPattern>(std::move(result));
}

Compiled compile_string(std::string_view constructor_string, std::optional<std::string_view> base,
                        Options options) {
  auto init = parse_constructor_string(to_text(constructor_string));
  if (!init) return support::fail(init.error());
  if (!base && !(*init)[C::protocol])
    return support::fail(
        CompileError{CompileError::Kind::invalid, "a relative pattern needs a base URL"});
  if (base) init->base_url = std::string(*base);
  return compile_init(*init, options);
}

std::shared_ptr<const UrlPattern> compile(std::string_view constructor_string,
                                          std::optional<std::string_view> base) {
  // Drops the reason for a failure and returns null instead; compile_string keeps it.
  auto compiled = compile_string(constructor_string, base, {});
  return compiled ? *compiled : nullptr;
}

const std::string& pattern_text(const UrlPattern& pattern, Component component) {
  return pattern.components[static_cast<std::size_t>(component)].pattern_string;
}

namespace {

// What ".*" cannot take: LF, CR, U+2028 and U+2029.
bool has_line_terminator(std::string_view s) {
  // The last two are searched as whole UTF-8 sequences, because their single bytes also occur in
  // other characters: U+2026 is E2 80 A6.
  return s.find_first_of("\n\r") != std::string_view::npos ||
         s.find("\xE2\x80\xA8") != std::string_view::npos ||
         s.find("\xE2\x80\xA9") != std::string_view::npos;
}

// The values must stand in the order of Component, since match_values and test pair them with the
// pattern by index. Absent parts become "", so a URL without a query and one with an empty query
// look alike.
std::optional<std::array<std::string, kComponentCount>> url_values(
    std::string_view url_text, std::optional<std::string_view> base_text) {
  std::optional<url::Url> base;
  if (base_text) {
    base = url::parse(*base_text);
    // A base that does not parse fails the call even if the URL text is absolute.
    if (!base) return std::nullopt;
  }
  auto parsed = url::parse(url_text, base ? &*base : nullptr);
  if (!parsed) return std::nullopt;
  return std::array<std::string, kComponentCount>{
      parsed->scheme,
      parsed->username,
      parsed->password,
      parsed->host.value_or(""),
      parsed->port ? std::to_string(*parsed->port) : std::string(),
      parsed->pathname(),
      parsed->query.value_or(""),
      parsed->fragment.value_or("")};
}

}  // namespace

std::optional<Match> exec(const UrlPattern& pattern, std::string_view url_text,
                          std::optional<std::string_view> base_text) {
  auto values = url_values(url_text, base_text);
  if (!values) return std::nullopt;
  return match_values(pattern, *values);
}

std::optional<Match> exec(const UrlPattern& pattern, const Init& input) {
  auto processed = process_init(input, InitType::url);
  if (!processed) return std::nullopt;
  std::array<std::string, kComponentCount> values;
  // A part the dictionary leaves out is matched as the empty string, not skipped.
  for (std::size_t i = 0; i < kComponentCount; ++i)
    values[i] = processed->components[i].value_or("");
  return match_values(pattern, values);
}

// The access rule asks this on every call: no groups are built.
bool test(const UrlPattern& pattern, std::string_view url_text) {
  auto values = url_values(url_text, std::nullopt);
  if (!values) return false;
  for (std::size_t i = 0; i < kComponentCount; ++i) {
    const CompiledComponent& component = pattern.components[i];
    // A lone wildcard needs no decoding or program run, just the check for the characters it
    // cannot take. Both branches must agree with what exec would decide.
    bool matched = component.full_wildcard_only
                       ? !has_line_terminator((*values)[i])
                       : run_program(component.program, to_text((*values)[i])).has_value();
    if (!matched) return false;
  }
  return true;
}

}  // namespace url_pattern
