// The steps of the access rule on small hand-made authorities, and the helpers that build
// grants.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/acl/authority.h"
#include "framework/acl/compile.h"

namespace {

using shell::acl::AccessRequest;
using shell::acl::CommandAuthority;
using shell::acl::CommandGrant;
using shell::acl::GrantSpec;

CommandGrant grant(GrantSpec spec) {
  auto compiled = shell::acl::compile_grant(spec);
  // ASSERT_ macros need a function returning void, so a pattern that does not compile is recorded
  // with the non-fatal form.
  if (!compiled) ADD_FAILURE() << compiled.error();
  return std::move(compiled).value();
}

// The fields are set by position: the flag for local callers, the origin pattern, window labels,
// webview labels, and an optional left unset. Reordering them in GrantSpec changes what these
// helpers build.
GrantSpec local_grant() {
  return {true, "", {"main"}, {}, std::nullopt};
}
GrantSpec remote_grant(std::string pattern) {
  return {false, std::move(pattern), {"main"}, {}, std::nullopt};
}

// The remote caller matches an allowed and a denied grant at once, and the denial decides. The
// trailing slash in its address makes no difference to the match.
TEST(RuleSteps, DeniedMapWinsOverAllowedMap) {
  CommandAuthority authority;
  authority.has_app_manifest = true;
  authority.allowed["go"] = {grant(remote_grant("https://a.example")), grant(local_grant())};
  authority.denied["go"] = {grant(remote_grant("https://a.example"))};

  auto remote = shell::acl::check_access(authority, {"go", "main", "main", "https://a.example/"});
  ASSERT_FALSE(remote.ok());
  EXPECT_EQ(remote.error(), "Command go not allowed by ACL");
  // The deny names remote callers of that origin only; local callers keep their grant.
  auto local = shell::acl::check_access(authority, {"go", "main", "main", "shell://localhost"});
  ASSERT_TRUE(local.ok()) << local.error();
  // Only grants that match the caller are returned, so the remote entry in the same allowed list
  // is not counted.
  EXPECT_EQ(local->size(), 1u);
}

TEST(RuleSteps, CheckAppliesToLocalAppCommandsOnlyWithAnAppManifest) {
  struct Case {
    bool manifest;
    const char* key;
    const char* address;
    bool admitted;
  };
  // An unlisted command passes only when three things hold together: no app manifest, a local
  // address, and a key without the plugin prefix. Each later row changes one of them and is
  // refused.
  const Case table[] = {
      {false, "unlisted", "shell://localhost", true},  // local app command, no manifest
      {true, "unlisted", "shell://localhost", false},
      {false, "plugin:window|close", "shell://localhost", false},  // framework: always
      {false, "unlisted", "https://a.example", false},             // remote: always
  };
  for (const auto& c : table) {
    CommandAuthority authority;
    authority.has_app_manifest = c.manifest;
    auto result = shell::acl::check_access(authority, {c.key, "main", "main", c.address});
    EXPECT_EQ(result.ok(), c.admitted) << c.manifest << " " << c.key << " " << c.address;
    if (result.ok()) {
      // Where the check does not apply there is no matching grant to hand back, so success comes
      // with an empty list. Code using the result must not take an empty list for a refusal.
      EXPECT_TRUE(result->empty());
    }
  }
}

TEST(RuleSteps, WebviewLabelsAreTriedBeforeWindowLabels) {
  CommandAuthority authority;
  authority.has_app_manifest = true;
  // The window list is {"main"} and the webview list {"inner-*"}. A match in either is enough:
  // webview "inner-1" passes in window "other", and webview "other" passes in window "main".
  authority.allowed["go"] = {grant({true, "", {"main"}, {"inner-*"}, std::nullopt})};
  struct Case {
    const char* webview;
    const char* window;
    bool admitted;
  };
  const Case table[] = {
      {"inner-1", "other", true},
      {"other", "main", true},
      {"other", "other", false},
  };
  for (const auto& c : table) {
    // The request's fields are the command, the webview label, the window label and the address,
    // in that order. Both labels are plain strings, so swapping them would still compile.
    auto result =
        shell::acl::check_access(authority, {"go", c.webview, c.window, "shell://localhost"});
    EXPECT_EQ(result.ok(), c.admitted) << c.webview << " " << c.window;
  }
}

TEST(RuleSteps, LocalOrigin) {
  struct Case {
    const char* address;
    bool local;
  };
  // Scheme and host are each compared whole: "shell-ipc" and "localhost.example" merely begin or
  // continue like the right ones and are refused. Path, query and fragment play no part.
  // "shell:localhost" has no host, and "null" is how an opaque origin is written out.
  const Case table[] = {
      {"shell://localhost", true},
      {"shell://localhost/index.html", true},
      {"shell://localhost/deep/page?q#f", true},
      {"SHELL://localhost/", true},  // schemes are not case-sensitive
      {"shell://other", false},
      {"shell://localhost.example", false},
      {"shell-ipc://localhost", false},
      {"https://localhost", false},
      {"http://localhost", false},
      {"shell:localhost", false},
      {"null", false},
      {"", false},
  };
  for (const auto& c : table)
    EXPECT_EQ(shell::acl::is_local_origin(c.address), c.local) << c.address;
}

TEST(RuleSteps, OriginPatternWidening) {
  struct Case {
    const char* pattern;
    const char* widened;
  };
  const Case table[] = {
      {"https://app.example", "https://app.example"},  // left-out parts are wildcards
      {"https://app.example/", "https://app.example"},
      {"https://*.example", "https://*.example"},
      {"https://app.example?#", "https://app.example"},
      {"https://app.example/app/*", "https://app.example/app/*"},
      {"https://app.example?x=1", "https://app.example/*\\?x=1"},
      {"https://app.example/p#f", "https://app.example/p\\?*#f"},
      {"https://app.example/p?q#f", "https://app.example/p\\?q#f"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(shell::acl::widen_origin_pattern(c.pattern), c.widened) << c.pattern;
  }
}

TEST(RuleSteps, WidenedPatternsAdmitEveryPageOfTheirOrigin) {
  CommandAuthority authority;
  authority.has_app_manifest = true;
  // The hosts all differ, so an address can match one grant at most, and the counts below are 0 or
  // 1.
  authority.allowed["go"] = {grant(remote_grant("https://app.example/")),
                             grant(remote_grant("https://x.example/app/*")),
                             grant(remote_grant("https://q.example?mode=1")),
                             grant(remote_grant("https://h.example/p#top"))};
  struct Case {
    const char* address;
    size_t grants;
  };
  const Case table[] = {
      {"https://app.example", 1},          {"https://app.example/a/b?c=d#e", 1},
      {"https://user:pw@app.example/", 1}, {"https://x.example/app/panel?x", 1},
      {"https://x.example/other", 0},      {"https://q.example/any/path?mode=1#f", 1},
      {"https://q.example/?mode=2", 0},    {"https://h.example/p?x#top", 1},
      {"https://h.example/p#bottom", 0},
  };
  for (const auto& c : table) {
    auto result = shell::acl::check_access(authority, {"go", "main", "main", c.address});
    // A refusal has no list to measure and is counted as 0.
    EXPECT_EQ(result.ok() ? result->size() : 0u, c.grants) << c.address;
  }
}

TEST(RuleSteps, OriginPatternThatDoesNotCompileIsReported) {
  // The opening parenthesis is never closed, which makes the pattern invalid.
  auto bad_origin = shell::acl::compile_grant(remote_grant("https://(bad"));
  ASSERT_FALSE(bad_origin.ok());
  // The message only has to quote the pattern, so whoever wrote the grant can find it; the rest of
  // the wording is left open.
  EXPECT_NE(bad_origin.error().find("https://(bad"), std::string::npos);
}

}  // namespace
