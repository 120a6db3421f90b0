// The basic URL parser's state machine. It walks the input byte by byte: every decision
// is about ASCII, and a non-ASCII code point is treated the same way whichever of its
// bytes is at hand, so this equals the standard's walk over code points.
#include "support/url/url_internal.h"

namespace url::detail {
namespace {

constexpr int kEof = -1;

bool is_single_dot(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e');
}

bool is_double_dot(std::string_view s) {
  switch (s.size()) {
    case 2:
      return s == "..";
    case 4:
      return (s[0] == '.' && is_single_dot(s.substr(1))) ||
             (s[3] == '.' && is_single_dot(s.substr(0, 3)));
    case 6:
      return is_single_dot(s.substr(0, 3)) && is_single_dot(s.substr(3));
    default:
      return false;
  }
}

bool includes_credentials(const Url& url) {
  return !url.username.empty() || !url.password.empty();
}

void copy_authority(Url& url, const Url& base) {
  url.username = base.username;
  url.password = base.password;
  url.host = base.host;
  url.port = base.port;
}

void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// Leading and trailing C0 control or space are trimmed (not for setters), tab and newline
// removed everywhere, ill-formed UTF-8 replaced: the result is what the machine walks.
std::string_view preprocess(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    size_t b = 0, e = input.size();
    while (b < e && static_cast<unsigned char>(input[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(input[e - 1]) <= 0x20) --e;
    input = input.substr(b, e - b);
  }
  bool clean = true;
  for (char c : input) {
    if (c == '\t' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x80) {
      clean = false;
      break;
    }
  }
  if (clean) return input;
  std::string stripped;
  stripped.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') stripped += c;
  }
  if (is_valid_utf8(stripped)) {
    storage = std::move(stripped);
  } else {
    storage.reserve(stripped.size() + 8);
    append_utf8_replacing(storage, stripped);
  }
  return storage;
}

// The end of the run of bytes from `from` that no state treats specially (a superset of
// each state's delimiters, so a run never swallows one). Callers start past the byte at
// hand, which their state has already judged, so every run makes progress.
size_t plain_run_end(std::string_view input, size_t from, std::string_view stops) {
  const size_t end = input.find_first_of(stops, from);
  return end == std::string_view::npos ? input.size() : end;
}

}  // namespace

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool basic_parse(std::string_view raw_input, const Url* base, Url& url, State state_override) {
  std::string storage;
  const std::string_view input = preprocess(raw_input, state_override == State::kNone, storage);
  const bool has_override = state_override != State::kNone;
  State state = has_override ? state_override : State::kSchemeStart;
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  const auto n = static_cast<ptrdiff_t>(input.size());
  auto remaining_starts_with = [&](ptrdiff_t pointer, char ch) {
    return pointer + 1 < n && input[pointer + 1] == ch;
  };
  bool special = url.is_special();
  // "?" starts the query and "#" the fragment, in every state that hands over to them.
  auto enter_query_or_fragment = [&](int c) {
    if (c == '?') {
      url.query = "";
      state = State::kQuery;
    } else if (c == '#') {
      url.fragment = "";
      state = State::kFragment;
    } else {
      return false;
    }
    return true;
  };

  for (ptrdiff_t pointer = 0;; ++pointer) {
    const int c = pointer < n ? static_cast<unsigned char>(input[pointer]) : kEof;
    switch (state) {
      case State::kNone:
      case State::kSchemeStart:
        if (is_ascii_alpha(c)) {
          buffer += ascii_lower(static_cast<char>(c));
          state = State::kScheme;
        } else if (!has_override) {
          state = State::kNoScheme;
          --pointer;
        } else {
          return false;
        }
        break;

      case State::kScheme:
        if (is_ascii_alnum(c) || c == '+' || c == '-' || c == '.') {
          buffer += ascii_lower(static_cast<char>(c));
        } else if (c == ':') {
          const bool buffer_special = is_special_scheme(buffer);
          if (has_override) {
            if (special != buffer_special) return true;
            if ((includes_credentials(url) || url.port) && buffer == "file") return true;
            if (url.scheme == "file" && url.host && url.host->empty()) return true;
          }
          url.scheme = std::move(buffer);
          buffer.clear();
          special = buffer_special;
          if (has_override) {
            if (url.port && url.port == default_port(url.scheme)) url.port.reset();
            return true;
          }
          if (url.scheme == "file") {
            state = State::kFile;
          } else if (special && base && base->scheme == url.scheme) {
            state = State::kSpecialRelativeOrAuthority;
          } else if (special) {
            state = State::kSpecialAuthoritySlashes;
          } else if (remaining_starts_with(pointer, '/')) {
            state = State::kPathOrAuthority;
            ++pointer;
          } else {
            url.has_opaque_path = true;
            url.opaque_path.clear();
            url.path.clear();
            state = State::kOpaquePath;
          }
        } else if (!has_override) {
          buffer.clear();
          state = State::kNoScheme;
          pointer = -1;
        } else {
          return false;
        }
        break;

      case State::kNoScheme:
        if (!base || (base->has_opaque_path && c != '#')) return false;
        if (base->has_opaque_path) {
          url.scheme = base->scheme;
          special = url.is_special();
          url.has_opaque_path = true;
          url.opaque_path = base->opaque_path;
          url.query = base->query;
          url.fragment = "";
          state = State::kFragment;
        } else if (base->scheme != "file") {
          state = State::kRelative;
          --pointer;
        } else {
          state = State::kFile;
          --pointer;
        }
        break;

      case State::kSpecialRelativeOrAuthority:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::kRelative;
          --pointer;
        }
        break;

      case State::kPathOrAuthority:
        if (c == '/') {
          state = State::kAuthority;
        } else {
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kRelative:
        url.scheme = base->scheme;
        special = url.is_special();
        if (c == '/' || (special && c == '\\')) {
          state = State::kRelativeSlash;
        } else {
          copy_authority(url, *base);
          url.path = base->path;
          url.query = base->query;
          if (!enter_query_or_fragment(c) && c != kEof) {
            url.query.reset();
            shorten_path(url);
            state = State::kPath;
            --pointer;
          }
        }
        break;

      case State::kRelativeSlash:
        if (special && (c == '/' || c == '\\')) {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::kAuthority;
        } else {
          copy_authority(url, *base);
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kSpecialAuthoritySlashes:
        state = State::kSpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --pointer;
        }
        break;

      case State::kAuthority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, ch,
                           EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return false;
          pointer -= static_cast<ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          const size_t end = plain_run_end(input, pointer + 1, "@/?#\\");
          buffer.append(input.substr(pointer, end - pointer));
          pointer = static_cast<ptrdiff_t>(end) - 1;
        }
        break;

      case State::kHost:
      case State::kHostname:
        if (has_override && url.scheme == "file") {
          --pointer;
          state = State::kFileHost;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return false;
          if (state_override == State::kHostname) return false;
          auto host = parse_host(buffer, !special);
          if (!host) return false;
          url.host = std::move(*host);
          buffer.clear();
          state = State::kPort;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return false;
          if (has_override && buffer.empty() && (includes_credentials(url) || url.port)) {
            return false;
          }
          auto host = parse_host(buffer, !special);
          if (!host) return false;
          url.host = std::move(*host);
          buffer.clear();
          state = State::kPathStart;
          if (has_override) return true;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          const size_t end = plain_run_end(input, pointer + 1, ":/?#\\[]");
          buffer.append(input.substr(pointer, end - pointer));
          pointer = static_cast<ptrdiff_t>(end) - 1;
        }
        break;

      case State::kPort:
        if (is_ascii_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\') ||
                   has_override) {
          if (!buffer.empty()) {
            uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<uint32_t>(d - '0');
              if (port > 65535) return false;
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<uint16_t>(port);
            }
            buffer.clear();
            if (has_override) return true;
          }
          if (has_override) return false;
          state = State::kPathStart;
          --pointer;
        } else {
          return false;
        }
        break;

      case State::kFile:
        url.scheme = "file";
        special = true;
        url.host = "";
        if (c == '/' || c == '\\') {
          state = State::kFileSlash;
        } else if (base && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (!enter_query_or_fragment(c) && c != kEof) {
            url.query.reset();
            if (!starts_with_windows_drive_letter(input.substr(pointer))) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = State::kPath;
            --pointer;
          }
        } else {
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kFileSlash:
        if (c == '/' || c == '\\') {
          state = State::kFileHost;
        } else {
          if (base && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(input.substr(pointer)) && !base->path.empty() &&
                is_normalized_windows_drive_letter(base->path[0])) {
              url.path.push_back(base->path[0]);
            }
          }
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (!has_override && is_windows_drive_letter(buffer)) {
            // The buffer is kept: it becomes the path's first segment.
            state = State::kPath;
          } else if (buffer.empty()) {
            url.host = "";
            if (has_override) return true;
            state = State::kPathStart;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return false;
            if (*host == "localhost") host->clear();
            url.host = std::move(*host);
            if (has_override) return true;
            buffer.clear();
            state = State::kPathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kPathStart:
        if (special) {
          state = State::kPath;
          if (c != '/' && c != '\\') --pointer;
        } else if (has_override || !enter_query_or_fragment(c)) {
          if (c != kEof) {
            state = State::kPath;
            if (c != '/') --pointer;
          } else if (has_override && !url.host) {
            url.path.emplace_back();
          }
        }
        break;

      case State::kPath:
        if (c == kEof || c == '/' || (special && c == '\\') ||
            (!has_override && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot(buffer)) {
            shorten_path(url);
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path.emplace_back();
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(std::move(buffer));
          }
          buffer.clear();
          enter_query_or_fragment(c);
        } else {
          const size_t end = plain_run_end(input, pointer + 1, "/\\?#");
          append_encoded(buffer, input.substr(pointer, end - pointer), EncodeSet::kPath);
          pointer = static_cast<ptrdiff_t>(end) - 1;
        }
        break;

      case State::kOpaquePath:
        if (enter_query_or_fragment(c) || c == kEof) break;
        if (c == ' ') {
          // A space before "?" or "#" is encoded so that the path does not end in one.
          const bool before =
              remaining_starts_with(pointer, '?') || remaining_starts_with(pointer, '#');
          url.opaque_path += before ? "%20" : " ";
        } else {
          const size_t end = plain_run_end(input, pointer + 1, "?# ");
          append_encoded(url.opaque_path, input.substr(pointer, end - pointer),
                         EncodeSet::kC0Control);
          pointer = static_cast<ptrdiff_t>(end) - 1;
        }
        break;

      case State::kQuery: {
        // The whole query up to "#" (or the end) at once: no other byte matters here.
        const size_t end = has_override ? input.size() : plain_run_end(input, pointer, "#");
        if (!url.query) url.query.emplace();
        append_encoded(*url.query, input.substr(pointer, end - pointer),
                       special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        pointer = static_cast<ptrdiff_t>(end);
        if (pointer < n) {
          url.fragment = "";
          state = State::kFragment;
        }
        break;
      }

      case State::kFragment:
        if (c != kEof) {
          if (!url.fragment) url.fragment.emplace();
          append_encoded(*url.fragment, input.substr(pointer), EncodeSet::kFragment);
          pointer = n;
        }
        break;
    }
    if (pointer >= n) break;
  }
  return true;
}

}  // namespace url::detail

namespace url {

std::optional<Url> parse(std::string_view input, const Url* base) {
  std::optional<Url> url(std::in_place);
  if (!detail::basic_parse(input, base, *url, detail::State::kNone)) url.reset();
  return url;
}

std::optional<Url> parse(std::string_view input, std::string_view base) {
  auto parsed_base = parse(base);
  if (!parsed_base) return std::nullopt;
  return parse(input, &*parsed_base);
}

}  // namespace url
