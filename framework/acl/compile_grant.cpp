/*
 * Turns a declared grant into the compiled form that access checks match against. Window and
 * webview labels become glob patterns, and a remote origin is widened and then compiled as a URL
 * pattern. The first pattern that fails ends the work with an error, so a partly built grant is
 * never returned.
 */
#include <utility>

#include "framework/acl/compile.h"

namespace shell::acl {

std::string widen_origin_pattern(std::string_view pattern) {
  std::string_view rest = pattern;
  std::string_view fragment, query;
  // The fragment is cut off before the query is looked for, so a "?" inside the fragment stays
  // part of it.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  size_t authority = rest.find("://");
  // Skips the slashes of "://" so that the next search finds the path. With no colon at all, npos
  // + 1 wraps to 0 and the search starts at the beginning.
  authority = authority == std::string_view::npos ? rest.find(':') + 1 : authority + 3;
  size_t slash = rest.find('/', authority);
  std::string_view head = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  if (path == "/") path = "";

  // Components left out after the last written one are wildcards in a constructor string,
  // so a widened tail is simply omitted; a widened part before a written one is "*". The
  // search prefix is written escaped, since a bare "?" after "*" would read as a modifier.
  std::string out(head);
  if (path.empty() && query.empty() && fragment.empty()) return out;
  out += path.empty() ? std::string_view("/*") : path;
  if (query.empty() && fragment.empty()) return out;
  out += "\\?";
  out += query.empty() ? std::string_view("*") : query;
  if (fragment.empty()) return out;
  out += '#';
  out += fragment;
  return out;
}

namespace {

// An empty list compiles to an empty list, which matches no label.
support::Result<std::vector<glob::Pattern>> compile_globs(const std::vector<std::string>& sources) {
  std::vector<glob::Pattern> out;
  for (const auto& source : sources) {
    auto compiled = glob::compile(source);
    if (!compiled) return support::fail("label pattern does not compile: " + source);
    out.push_back(std::move(*compiled));
  }
  return out;
}

}  // namespace

support::Result<CommandGrant> compile_grant(const GrantSpec& spec) {
  CommandGrant grant;
  grant.scope_id = spec.scope_id;
  auto windows = compile_globs(spec.window_labels);
  if (!windows) return support::fail(windows.error());
  grant.window_labels = std::move(*windows);
  auto webviews = compile_globs(spec.webview_labels);
  if (!webviews) return support::fail(webviews.error());
  grant.webview_labels = std::move(*webviews);

  grant.context.local = spec.local;
  if (!spec.local) {
    // Keeps the text as declared, while the compiled pattern comes from the widened one. For a
    // local grant both stay empty and spec.origin_pattern is ignored.
    grant.context.pattern_source = spec.origin_pattern;
    grant.context.pattern = url_pattern::compile(widen_origin_pattern(spec.origin_pattern));
    if (!grant.context.pattern) {
      return support::fail("origin pattern does not compile: " + spec.origin_pattern);
    }
  }
  return grant;
}

}  // namespace shell::acl
