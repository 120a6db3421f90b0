// Our own backtracking matcher over the parsed parts. It follows the semantics of the
// regular expression that the standard generates (ECMAScript order of alternatives, lazy
// segment wildcards, greedy full wildcards, and a quantified group never repeating on an
// empty match), so that groups capture exactly what that expression would.
#include <unicode/uchar.h>

#include "support/url_pattern/internal.h"

namespace url_pattern::detail {

namespace {

using Kind = Node::Kind;

Node literal(Text text) {
  Node n;
  n.kind = Kind::literal;
  n.text = std::move(text);
  return n;
}

Node wildcard(const Part& part, const ParseOptions& options) {
  Node n;
  n.kind = Kind::chars;
  if (part.type == PartType::full_wildcard) {
    n.chars = Node::Chars::not_line_terminator;  // ".*"
    n.min = 0;
    n.greedy = true;
  } else {
    // "[^delimiter]+?"; an empty delimiter gives "[^]", which takes anything.
    n.chars = options.delimiter.empty() ? Node::Chars::any : Node::Chars::not_delimiter;
    n.delimiter = options.delimiter.empty() ? 0 : options.delimiter[0];
    n.min = 1;
    n.greedy = false;
  }
  return n;
}

Node capture(int index, std::vector<Node> children) {
  Node n;
  n.kind = Kind::capture;
  n.capture = index;
  n.children = std::move(children);
  return n;
}

Node repeat(std::vector<Node> children, int min, int max, int first_capture, int captures) {
  Node n;
  n.kind = Kind::repeat;
  n.min = min;
  n.max = max;
  n.greedy = true;
  n.capture = first_capture;
  n.capture_count = captures;
  n.children = std::move(children);
  return n;
}

void quantify(std::vector<Node>& out, std::vector<Node> body, Modifier m, int first_capture,
              int captures) {
  switch (m) {
    case Modifier::none:
      for (Node& n : body) out.push_back(std::move(n));
      break;
    case Modifier::optional:
      out.push_back(repeat(std::move(body), 0, 1, first_capture, captures));
      break;
    case Modifier::zero_or_more:
      out.push_back(repeat(std::move(body), 0, -1, first_capture, captures));
      break;
    case Modifier::one_or_more:
      out.push_back(repeat(std::move(body), 1, -1, first_capture, captures));
      break;
  }
}

char32_t fold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool is_line_terminator(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// A continuation, called with the position reached; refers to a callable on the caller's stack.
class Continuation {
 public:
  template <class F>
  explicit Continuation(F& f)
      : object_(&f), call_([](void* o, std::size_t p) { return (*static_cast<F*>(o))(p); }) {}
  bool operator()(std::size_t position) const { return call_(object_, position); }

 private:
  void* object_;
  bool (*call_)(void*, std::size_t);
};

using Capture = std::optional<std::pair<std::size_t, std::size_t>>;

// Each repetition of a group takes a few stack frames: past this many nested ones the match
// fails (no match) instead of exhausting the stack.
constexpr int kMaxRepeatDepth = 1000;

struct Matcher {
  const Text& input;
  bool ignore_case;
  std::vector<Capture> captures;
  int depth = 0;

  bool same(char32_t a, char32_t b) const { return a == b || (ignore_case && fold(a) == fold(b)); }

  bool in_class(const Node& n, char32_t c) const {
    switch (n.chars) {
      case Node::Chars::any:
        return true;
      case Node::Chars::not_line_terminator:
        return !is_line_terminator(c);
      case Node::Chars::not_delimiter:
        return !same(c, n.delimiter);
    }
    return false;
  }

  bool sequence(const std::vector<Node>& seq, std::size_t i, std::size_t pos, Continuation k) {
    if (i == seq.size()) return k(pos);
    const Node& n = seq[i];
    auto rest = [&](std::size_t p) { return sequence(seq, i + 1, p, k); };
    switch (n.kind) {
      case Kind::literal: {
        if (input.size() - pos < n.text.size()) return false;
        for (std::size_t j = 0; j < n.text.size(); ++j)
          if (!same(input[pos + j], n.text[j])) return false;
        return rest(pos + n.text.size());
      }
      case Kind::chars: {
        std::size_t limit = pos;
        while (limit < input.size() && in_class(n, input[limit])) ++limit;
        std::size_t least = pos + static_cast<std::size_t>(n.min);
        if (limit < least) return false;
        if (n.greedy) {
          for (std::size_t e = limit;; --e) {
            if (rest(e)) return true;
            if (e == least) return false;
          }
        }
        for (std::size_t e = least; e <= limit; ++e)
          if (rest(e)) return true;
        return false;
      }
      case Kind::capture: {
        Capture saved = captures[n.capture];
        auto close = [&](std::size_t end) {
          Capture inner = captures[n.capture];
          captures[n.capture] = std::make_pair(pos, end);
          if (rest(end)) return true;
          captures[n.capture] = inner;
          return false;
        };
        if (sequence(n.children, 0, pos, Continuation(close))) return true;
        captures[n.capture] = saved;
        return false;
      }
      case Kind::repeat:
        return repeat_from(n, n.min, n.max, pos, Continuation(rest));
    }
    return false;
  }

  // The RepeatMatcher of ECMAScript: captures inside are cleared for every iteration, and an
  // iteration beyond the minimum that matches the empty string fails.
  bool repeat_from(const Node& n, int min, int max, std::size_t x, Continuation c) {
    if (max == 0) return c(x);
    if (depth >= kMaxRepeatDepth) return false;
    struct Nested {
      int& depth;
      explicit Nested(int& d) : depth(++d) {}
      ~Nested() { --depth; }
    } nested(depth);
    auto again = [&](std::size_t y) {
      if (min == 0 && y == x) return false;
      return repeat_from(n, min == 0 ? 0 : min - 1, max < 0 ? -1 : max - 1, y, c);
    };
    auto first = captures.begin() + n.capture;
    std::vector<Capture> saved(first, first + n.capture_count);
    auto reset = [&] { std::fill(first, first + n.capture_count, std::nullopt); };
    auto restore = [&] { std::copy(saved.begin(), saved.end(), first); };
    if (min == 0 && !n.greedy && c(x)) return true;
    reset();
    if (sequence(n.children, 0, x, Continuation(again))) return true;
    restore();
    return min == 0 && n.greedy && c(x);
  }
};

}  // namespace

Program build_program(const std::vector<Part>& parts, const ParseOptions& options) {
  Program program;
  program.ignore_case = options.ignore_case;
  int next_capture = 1;
  for (const Part& part : parts) {
    if (part.type == PartType::fixed_text) {
      std::vector<Node> body;
      body.push_back(literal(part.value));
      quantify(program.sequence, std::move(body), part.modifier, 0, 0);
      continue;
    }
    int index = next_capture++;
    bool repeated =
        part.modifier == Modifier::zero_or_more || part.modifier == Modifier::one_or_more;
    std::vector<Node> body;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (!repeated) {
        body.push_back(capture(index, {wildcard(part, options)}));
        quantify(program.sequence, std::move(body), part.modifier, index, 1);
      } else {
        // "((?:w)*)": one group around the whole run. A repeated wildcard with nothing
        // between its iterations ends at the same places, tried in the same order, as one
        // greedy run of its characters, and takes no stack per character that way.
        Node run = wildcard(part, options);
        run.min = part.modifier == Modifier::one_or_more ? run.min : 0;
        run.greedy = true;
        program.sequence.push_back(capture(index, {std::move(run)}));
      }
      continue;
    }
    std::vector<Node> inner;
    inner.push_back(wildcard(part, options));
    if (repeated) {
      // "(?:prefix((?:w)(?:suffix prefix(?:w))*)suffix)".
      std::vector<Node> tail = {literal(part.suffix + part.prefix), wildcard(part, options)};
      inner.push_back(repeat(std::move(tail), 0, -1, 0, 0));
    }
    body.push_back(literal(part.prefix));
    body.push_back(capture(index, std::move(inner)));
    body.push_back(literal(part.suffix));
    Modifier outer = part.modifier == Modifier::one_or_more    ? Modifier::none
                     : part.modifier == Modifier::zero_or_more ? Modifier::optional
                                                               : part.modifier;
    quantify(program.sequence, std::move(body), outer, index, 1);
  }
  program.capture_count = next_capture - 1;
  return program;
}

std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>> run_program(
    const Program& program, const Text& input) {
  Matcher m{input, program.ignore_case,
            std::vector<Capture>(static_cast<std::size_t>(program.capture_count) + 1)};
  auto at_end = [&](std::size_t p) { return p == input.size(); };
  if (!m.sequence(program.sequence, 0, 0, Continuation(at_end))) return std::nullopt;
  m.captures.erase(m.captures.begin());
  return std::move(m.captures);
}

}  // namespace url_pattern::detail
