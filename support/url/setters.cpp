// The API setters: the basic URL parser with a state override over this URL.
#include "support/url/url_internal.h"

namespace url {
namespace {

using detail::State;

// Guards the username, password and port setters, which then return without a change. A null host
// and an empty one both count.
bool cannot_have_credentials_or_port(const Url& url) {
  return !url.host || url.host->empty() || url.scheme == "file";
}

void run(Url& url, std::string_view value, State state) {
  // A failed run leaves what the standard's parser had already set; callers ignore it.
  (void)detail::basic_parse(value, nullptr, url, state);
}

}  // namespace

void Url::set_protocol(std::string_view value) {
  // The added ":" ends the scheme for the parser, so "http" is handed over as "http:".
  std::string input(value);
  input += ':';
  run(*this, input, State::kSchemeStart);
}

void Url::set_username(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  // Credentials are encoded directly, without a parser run, so delimiters in them become data:
  // "a:b" is stored as "a%3Ab".
  username = percent_encode(value, EncodeSet::kUserinfo);
}

void Url::set_password(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  password = percent_encode(value, EncodeSet::kUserinfo);
}

void Url::set_host(std::string_view value) {
  if (has_opaque_path) return;
  run(*this, value, State::kHost);
}

void Url::set_hostname(std::string_view value) {
  if (has_opaque_path) return;
  run(*this, value, State::kHostname);
}

void Url::set_port(std::string_view value) {
  if (cannot_have_credentials_or_port(*this)) return;
  // An empty value means removing the port, so it is handled here and not passed to the parser.
  if (value.empty()) {
    port.reset();
    return;
  }
  run(*this, value, State::kPort);
}

void Url::set_pathname(std::string_view value) {
  if (has_opaque_path) return;
  // The old segments are dropped before the run, which has no copy of them to restore.
  path.clear();
  run(*this, value, State::kPathStart);
}

void Url::set_search(std::string_view value) {
  if (value.empty()) {
    query.reset();
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  query = "";
  run(*this, value, State::kQuery);
}

void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    fragment.reset();
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  // The fragment is made present and empty before the run, which replaces the old text instead of
  // adding to it.
  fragment = "";
  run(*this, value, State::kFragment);
}

}  // namespace url
