// Constructor strings ("https://*.example.com/path?query#hash") into component dictionaries.
#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

namespace {

// Cuts a constructor string into URL components with a state machine that runs over its tokens.
// parse_constructor_string steps through them and asks the is_* tests whether the current token
// ends the component being read; change_state then stores the text between component_start and
// token_index and opens the next component. Where the kind of text is known only later, as in init
// and authority, a rewind to component_start lets the loop read the same tokens again in a new
// state. Tokens inside "{...}" are passed over, so a delimiter there does not split the string.
enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done
};

// init, authority and done have no component of their own, so leaving them stores nothing.
std::optional<Component> component_of(State s) {
  switch (s) {
    case State::protocol:
      return Component::protocol;
    case State::username:
      return Component::username;
    case State::password:
      return Component::password;
    case State::hostname:
      return Component::hostname;
    case State::port:
      return Component::port;
    case State::pathname:
      return Component::pathname;
    case State::search:
      return Component::search;
    case State::hash:
      return Component::hash;
    default:
      return std::nullopt;
  }
}

bool one_of(State s, std::initializer_list<State> states) {
  for (State t : states)
    if (s == t) return true;
  return false;
}

struct Parser {
  const Text& input;
  std::vector<Token> tokens;
  Init result;
  // Counts tokens, as token_index does, not code points; Token::index gives the matching place in
  // input.
  std::size_t component_start = 0;
  std::size_t token_index = 0;
  // How far the main loop moves after a step. The loop resets it to 1 each time round; rewind and
  // change_state set 0 because they have already put token_index on the token to read next.
  std::size_t token_increment = 1;
  int group_depth = 0;
  int ipv6_bracket_depth = 0;
  bool protocol_matches_special_scheme = false;
  State state = State::init;

  // next_is_authority_slashes looks up to two tokens ahead, which may run past the end; the last
  // token is returned there. The list must not be empty.
  const Token& safe_token(std::size_t i) const {
    return i < tokens.size() ? tokens[i] : tokens.back();
  }
  // True for a literal character, escaped or not. The type check keeps pattern syntax out: a ":"
  // that opens a group name is part of a name token and does not count as a delimiter.
  bool is_non_special_pattern_char(std::size_t i, char32_t value) const {
    const Token& t = safe_token(i);
    if (t.value.size() != 1 || t.value[0] != value) return false;
    return t.type == TokenType::character || t.type == TokenType::escaped_char ||
           t.type == TokenType::invalid_char;
  }
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index, U':'); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index + 1, U'/') &&
           is_non_special_pattern_char(token_index + 2, U'/');
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index, U'@'); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index, U':'); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index, U':'); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index, U'/'); }
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index, U'?')) return true;
    // A bare "?" may also be a modifier. It is one after a name, a regexp, "}" or "*", so "/:id?"
    // stays in the path, while in "/a?b" it follows a plain character and starts the search.
    if (tokens[token_index].value != U"?") return false;
    if (token_index == 0) return true;
    TokenType previous = safe_token(token_index - 1).type;
    return !(previous == TokenType::name || previous == TokenType::regexp ||
             previous == TokenType::close || previous == TokenType::asterisk);
  }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index, U'#'); }
  bool is_group_open() const { return tokens[token_index].type == TokenType::open; }
  bool is_group_close() const { return tokens[token_index].type == TokenType::close; }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index, U'['); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index, U']'); }

  std::string make_component_string() const {
    std::size_t start = safe_token(component_start).index;
    std::size_t end = tokens[token_index].index;
    return to_utf8(input.substr(start, end - start));
  }
  void rewind() {
    token_index = component_start;
    token_increment = 0;
  }
  void rewind_and_set_state(State s) {
    rewind();
    state = s;
  }
  void change_state(State new_state, std::size_t skip) {
    using S = State;
    // Must come before the positions move below, since the text is cut from component_start up to,
    // but not including, the current token.
    if (auto c = component_of(state)) result[*c] = make_component_string();
    if (state != S::init && new_state != S::done) {
      if (one_of(state, {S::protocol, S::authority, S::username, S::password}) &&
          one_of(new_state, {S::port, S::pathname, S::search, S::hash}) &&
          !result[Component::hostname])
        result[Component::hostname] = "";
      if (one_of(state,
                 {S::protocol, S::authority, S::username, S::password, S::hostname, S::port}) &&
          one_of(new_state, {S::search, S::hash}) && !result[Component::pathname])
        result[Component::pathname] = protocol_matches_special_scheme ? "/" : "";
      if (one_of(state, {S::protocol, S::authority, S::username, S::password, S::hostname, S::port,
                         S::pathname}) &&
          new_state == S::hash && !result[Component::search])
        result[Component::search] = "";
    }
    state = new_state;
    token_index += skip;
    component_start = token_index;
    token_increment = 0;
  }
  // "/" starts the path, "?" the search, "#" the hash.
  void leave_authority() {
    if (is_pathname_start())
      change_state(State::pathname, 0);
    else
      leave_pathname();
  }
  void leave_pathname() {
    if (is_search_prefix())
      change_state(State::search, 1);
    else if (is_hash_prefix())
      change_state(State::hash, 1);
  }
  // The protocol is itself a pattern, as in "http{s}?", so it is compiled and matched instead of
  // compared by name. Call it before leaving the protocol state: it reads the current range, and
  // change_state uses the flag.
  support::Status<CompileError> compute_protocol_matches_special_scheme() {
    auto protocol =
        compile_component(make_component_string(), canonicalize_protocol, default_options());
    if (!protocol) return support::fail(protocol.error());
    if (matches_special_scheme(*protocol)) protocol_matches_special_scheme = true;
    return support::Unit{};
  }
};

}  // namespace

support::Result<Init, CompileError> parse_constructor_string(const Text& input) {
  auto tokens = tokenize(input, Policy::lenient);
  if (!tokens) return support::fail(CompileError{CompileError::Kind::invalid, tokens.error()});
  Parser p{input, std::move(*tokens), {}};
  using S = State;
  while (p.token_index < p.tokens.size()) {
    p.token_increment = 1;
    if (p.tokens[p.token_index].type == TokenType::end) {
      // No ":" ended a protocol, so the string is relative and its first token decides where it
      // starts. The end token is met a second time in the new state, which then stores the last
      // component.
      if (p.state == S::init) {
        p.rewind();
        if (p.is_hash_prefix())
          p.change_state(S::hash, 1);
        else if (p.is_search_prefix())
          p.change_state(S::search, 1);
        else
          p.change_state(S::pathname, 0);
        p.token_index += p.token_increment;
        continue;
      }
      if (p.state == S::authority) {
        p.rewind_and_set_state(S::hostname);
        p.token_index += p.token_increment;
        continue;
      }
      p.change_state(S::done, 0);
      break;
    }
    if (p.is_group_open()) {
      ++p.group_depth;
      p.token_index += p.token_increment;
      continue;
    }
    if (p.group_depth > 0) {
      if (p.is_group_close()) {
        --p.group_depth;
      } else {
        p.token_index += p.token_increment;
        continue;
      }
    }
    switch (p.state) {
      case S::init:
        if (p.is_protocol_suffix()) p.rewind_and_set_state(S::protocol);
        break;
      case S::protocol:
        if (p.is_protocol_suffix()) {
          if (auto s = p.compute_protocol_matches_special_scheme(); !s)
            return support::fail(s.error());
          S next = S::pathname;
          std::size_t skip = 1;
          if (p.next_is_authority_slashes()) {
            next = S::authority;
            skip = 3;
          } else if (p.protocol_matches_special_scheme) {
            next = S::authority;
          }
          p.change_state(next, skip);
        }
        break;
      case S::authority:
        // Only an "@" shows that the text so far was a user name and perhaps a password; any other
        // ending makes it the host. Either way it is read again from its start.
        if (p.is_identity_terminator())
          p.rewind_and_set_state(S::username);
        else if (p.is_pathname_start() || p.is_search_prefix() || p.is_hash_prefix())
          p.rewind_and_set_state(S::hostname);
        break;
      case S::username:
        if (p.is_password_prefix())
          p.change_state(S::password, 1);
        else if (p.is_identity_terminator())
          p.change_state(S::hostname, 1);
        break;
      case S::password:
        if (p.is_identity_terminator()) p.change_state(S::hostname, 1);
        break;
      case S::hostname:
        // Colons inside brackets belong to the address: in "[::1]:80" only the last one, at depth
        // 0, starts the port.
        if (p.is_ipv6_open())
          ++p.ipv6_bracket_depth;
        else if (p.is_ipv6_close())
          --p.ipv6_bracket_depth;
        else if (p.is_port_prefix() && p.ipv6_bracket_depth == 0)
          p.change_state(S::port, 1);
        else
          p.leave_authority();
        break;
      case S::port:
        p.leave_authority();
        break;
      case S::pathname:
        p.leave_pathname();
        break;
      case S::search:
        if (p.is_hash_prefix()) p.change_state(S::hash, 1);
        break;
      case S::hash:
      case S::done:
        break;
    }
    p.token_index += p.token_increment;
  }
  // A host without a port gets an empty port, not an unset one. This includes the empty host that
  // change_state fills in for "data:a".
  if (p.result[Component::hostname] && !p.result[Component::port]) p.result[Component::port] = "";
  return std::move(p.result);
}

}  // namespace url_pattern::detail
