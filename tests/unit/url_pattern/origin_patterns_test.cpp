// The capability's origin patterns in their widened form, and the public entry points.
#include <gtest/gtest.h>

#include <string>

#include "build_settings.h"
#include "support/url_pattern/url_pattern.h"

namespace {

using url_pattern::Component;

// Held as std::string so that literals can be joined to the hosts with +. The tables below need
// kApp and kSecond to be different hosts, both of them subdomains of kDomain.
const std::string kApp = settings::kAppHost;
const std::string kSecond = settings::kSecondHost;
const std::string kDomain = settings::kPlatformDomain;

struct Case {
  std::string pattern;
  std::string url;
  bool matches;
};

TEST(UrlPatternOrigins, WidenedCapabilityPatterns) {
  const std::string app = "https://" + kApp + "/*";
  const std::string second = "https://" + kSecond + "/*";
  // The dot after the wildcard is literal, so the bare domain and "evil" glued to its front both
  // fail, while several labels such as "a.b.c." fit the one wildcard.
  const std::string any_sub = "https://*." + kDomain + "/*";
  // The negative rows change one part of the origin at a time: scheme, port or host. The last row
  // shows that input which doesn't parse is simply no match.
  const Case cases[] = {
      {app, "https://" + kApp + "/", true},
      {app, "https://" + kApp + "/app/ambrel?standalone=1&sv=1.0.0.2", true},
      {app, "https://" + kApp + "/deep/path/x.html?q=1#frag", true},
      {app, "https://" + kApp, true},
      {app, "HTTPS://" + kApp + "/x", true},  // the URL parser lower-cases scheme and host
      {app, "http://" + kApp + "/", false},
      {app, "wss://" + kApp + "/", false},
      {app, "https://" + kApp + ":8443/", false},
      {app, "https://" + kApp + ":443/", true},  // the default port is no port
      {app, "https://" + kSecond + "/", false},
      {app, "https://" + kApp + ".evil.test/", false},
      {second, "https://" + kSecond + "/any?x#y", true},
      {second, "https://" + kApp + "/", false},
      {any_sub, "https://" + kApp + "/", true},
      {any_sub, "https://" + kSecond + "/", true},
      {any_sub, "https://a.b.c." + kDomain + "/page", true},
      {any_sub, "https://" + kDomain + "/", false},
      {any_sub, "http://a." + kDomain + "/", false},
      {any_sub, "https://evil" + kDomain + "/", false},
      {any_sub, "https://a." + kDomain + ".evil.test/", false},
      {any_sub, "https://a." + kDomain + ":8443/", false},
      {any_sub, "not a url", false},
  };
  for (const Case& c : cases) {
    // The origin alone leaves path, query and fragment as wildcards just as "/*" does.
    const std::string origin_only = c.pattern.substr(0, c.pattern.size() - 2);
    for (const std::string& source : {c.pattern, origin_only}) {
      auto pattern = url_pattern::compile(source);
      // Must come before the dereference below. A failure here leaves the whole test, so later
      // rows don't run.
      ASSERT_TRUE(pattern) << source;
      EXPECT_EQ(url_pattern::test(*pattern, c.url), c.matches) << source << " against " << c.url;
    }
  }
}

TEST(UrlPatternOrigins, DictionaryFormMatchesLikeTheString) {
  url_pattern::Init init;
  init[Component::protocol] = "https";
  init[Component::hostname] = "*." + kDomain;
  // In a dictionary an omitted port would be a wildcard. The empty string pins it to the default
  // port, as the string form does once a host is given.
  init[Component::port] = "";
  auto pattern = url_pattern::compile_init(init);
  ASSERT_TRUE(pattern);
  // The pathname was never set, so it reads back as the wildcard, whereas the hostname reads back
  // just as written.
  EXPECT_EQ(url_pattern::pattern_text(**pattern, Component::pathname), "*");
  EXPECT_EQ(url_pattern::pattern_text(**pattern, Component::hostname), "*." + kDomain);
  EXPECT_TRUE(url_pattern::test(**pattern, "https://x.y." + kDomain + "/a?b#c"));
  EXPECT_FALSE(url_pattern::test(**pattern, "https://" + kDomain + "/"));
}

TEST(UrlPatternApi, GroupsModifiersAndBase) {
  // The pattern is relative, so its scheme and host come from the base. That is why the second
  // host fails at the end even though its path fits.
  auto pattern = url_pattern::compile_string("/books/:id/:rest*", "https://" + kApp, {});
  ASSERT_TRUE(pattern);
  // The input starts with "/", so it replaces the base's "/other" and the path matched is
  // "/books/42/a/b". The "/" before :rest is a prefix outside the capture, which makes the group
  // "a/b" and not "/a/b".
  auto match = url_pattern::exec(**pattern, "/books/42/a/b", "https://" + kApp + "/other");
  ASSERT_TRUE(match);
  const auto& groups = (*match)[Component::pathname].groups;
  // Fatal on a mismatch, because the lines below index into the groups.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "id");
  EXPECT_EQ(groups[0].second, "42");
  EXPECT_EQ(groups[1].first, "rest");
  EXPECT_EQ(groups[1].second, "a/b");
  auto bare = url_pattern::exec(**pattern, "https://" + kApp + "/books/7");
  ASSERT_TRUE(bare);
  // With "/books/7" the starred group repeats zero times, and it is reported as nullopt rather
  // than as an empty string.
  EXPECT_EQ((*bare)[Component::pathname].groups[1].second, std::nullopt);
  EXPECT_FALSE(url_pattern::exec(**pattern, "https://" + kSecond + "/books/7"));
}

TEST(UrlPatternApi, FailuresSayWhy) {
  struct Bad {
    const char* constructor;
    url_pattern::CompileError::Kind kind;
  };
  // The last row is well formed but uses a regular-expression group, so its kind differs. The
  // others are malformed: a space in the host, no base for a relative pattern, a repeated name, an
  // unclosed group, and a port above 65535.
  const Bad cases[] = {
      {"https://exa mple.com/", url_pattern::CompileError::Kind::invalid},
      {"/relative/without/base", url_pattern::CompileError::Kind::invalid},
      {"https://example.com/:id/:id", url_pattern::CompileError::Kind::invalid},
      {"https://example.com/(", url_pattern::CompileError::Kind::invalid},
      {"https://example.com:99999/", url_pattern::CompileError::Kind::invalid},
      {"https://example.com/:id(\\d+)", url_pattern::CompileError::Kind::unsupported},
  };
  for (const Bad& b : cases) {
    auto compiled = url_pattern::compile_string(b.constructor, std::nullopt, {});
    ASSERT_FALSE(compiled) << b.constructor;
    EXPECT_EQ(compiled.error().kind, b.kind) << b.constructor;
    EXPECT_FALSE(compiled.error().message.empty());
    // compile() signals the same failure as a null pointer, without the kind or message that
    // compile_string() carries.
    EXPECT_EQ(url_pattern::compile(b.constructor), nullptr);
  }
}

}  // namespace

namespace {

// Builds a path of count short segments: segments(3) is "/s/s/s", and zero gives "".
std::string segments(int count) {
  std::string path;
  for (int i = 0; i < count; ++i) path += "/s";
  return path;
}

TEST(UrlPatternApi, LongInputsDoNotExhaustTheStack) {
  // A repeated wildcard with nothing between iterations runs as one loop: any length.
  url_pattern::Init search;
  search[Component::search] = ":q*";
  auto run = url_pattern::compile_init(search);
  ASSERT_TRUE(run);
  std::string long_query(200000, 'q');
  auto match = url_pattern::exec(**run, "https://" + kApp + "/?" + long_query);
  ASSERT_TRUE(match);
  // All 200000 characters land in the one group, without the "?" that introduces the query.
  EXPECT_EQ((*match)[Component::search].groups[0].second, long_query);

  // A repeated group with a prefix recurses per iteration: a modest path matches, and one
  // past the nesting limit is refused rather than crashing.
  url_pattern::Init path;
  // The braces make "/" part of each repetition but not of the name's capture. The group holds the
  // repetitions joined, less the first slash: "/s/s/s" gives "s/s/s", hence substr(1) below.
  path[Component::pathname] = "{/:seg}*";
  auto repeated = url_pattern::compile_init(path);
  ASSERT_TRUE(repeated);
  auto modest = url_pattern::exec(**repeated, "https://" + kApp + segments(200));
  ASSERT_TRUE(modest);
  EXPECT_EQ((*modest)[Component::pathname].groups[0].second, segments(200).substr(1));
  // Being refused looks the same to the caller as not matching: exec() returns nothing. The two
  // path lengths bracket the nesting limit, so it must allow 200 repetitions and stop before
  // 50000.
  EXPECT_FALSE(url_pattern::exec(**repeated, "https://" + kApp + segments(50000)));
}

}  // namespace
