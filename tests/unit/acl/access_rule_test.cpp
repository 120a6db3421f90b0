// The access rule over the application's own capability.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "framework/acl/authority.h"
#include "manifest/manifest.h"

namespace {

using shell::acl::AccessRequest;

// Checks which grants the application's own capability gives a command, judged by window label and
// page address, and how a refusal is worded. The table in cases() pairs each request with the
// pattern sources expected, and CapabilityCases reduces the returned grants to the same form
// before comparing. Each test builds its authority from the manifest, so a change to the
// capability there shows up here. Hosts come from the build settings, so the table follows the
// configured platform.
const std::string kPanel = std::string("https://") + settings::kAppHost;
const std::string kSecond = std::string("https://") + settings::kSecondHost;
const std::string kDomain = settings::kPlatformDomain;
const std::string kPattern1 = kPanel;
const std::string kPattern2 = kSecond;
// Needs at least one label before the domain: "a.b." + domain matches, the bare domain does not.
// The panel and second hosts match it as well as their own pattern, hence the two grants in their
// rows.
const std::string kPattern3 = "https://*." + kDomain;
const char* kLocal = "local";

struct Case {
  std::string name;
  std::string key;
  std::string window;
  std::string address;
  // Compared as a vector, so the order of the grants and any repeats count too.
  std::vector<std::string> grants;  // pattern sources of the matched grants, "local" for local;
                                    // empty: refused
};

// Many refused rows differ from an accepted one in a single point, such as "Main" or "main2" for
// "main", http for https, or an added port. A failure then points at the part of the rule that
// moved. The last row expects grants for a name without a command: the check goes by what is
// granted, not by what is implemented.
std::vector<Case> cases() {
  return {
      {"panel host from main", "tts_speak", "main", kPanel, {kPattern1, kPattern3}},
      {"panel page with path, query and fragment",
       "tts_speak",
       "main",
       kPanel + "/app/ambrel?standalone=1&sv=1.0.0.2#top",
       {kPattern1, kPattern3}},
      {"battle window, nothing after the hyphen",
       "tts_speak",
       "zelto-battle-",
       kPanel,
       {kPattern1, kPattern3}},
      {"battle window", "zelto_window_ctl", "zelto-battle-7", kPanel, {kPattern1, kPattern3}},
      {"private window", "tts_speak", "private-x", kPanel, {kPattern1, kPattern3}},
      {"default extra window label", "tts_speak", "zelto-game", kPanel, {}},
      {"labels are case-sensitive", "tts_speak", "Main", kPanel, {}},
      {"label must match whole", "tts_speak", "main2", kPanel, {}},
      {"second host", "tts_speak", "main", kSecond + "/x", {kPattern2, kPattern3}},
      {"sub-sub-domain", "tts_speak", "main", "https://a.b." + kDomain + "/p", {kPattern3}},
      {"bare platform domain", "tts_speak", "main", "https://" + kDomain, {}},
      {"plain http", "tts_speak", "main", "http://" + std::string(settings::kAppHost), {}},
      {"other port", "tts_speak", "main", kPanel + ":8443", {}},
      {"foreign site", "tts_speak", "main", "https://evil.example", {}},
      {"look-alike host", "tts_speak", "main", "https://" + kDomain + ".evil.example", {}},
      {"opaque origin", "tts_speak", "main", "null", {}},
      {"no address", "tts_speak", "main", "", {}},
      {"local page", "tts_speak", "main", "shell://localhost", {kLocal}},
      {"local page with path",
       "zelto_app_ready",
       "private-1",
       "shell://localhost/index.html",
       {kLocal}},
      {"local page in an unlisted window", "tts_speak", "zelto-game", "shell://localhost", {}},
      {"framework getter", "plugin:window|title", "main", kPanel, {kPattern1, kPattern3}},
      {"framework getter from a local page",
       "plugin:app|version",
       "main",
       "shell://localhost",
       {kLocal}},
      {"framework action", "plugin:window|close", "main", kPanel, {}},
      {"framework command of an unknown plugin", "plugin:shell|open", "main", kPanel, {}},
      {"misspelt app command", "tts_speek", "main", kPanel, {}},
      {"capital letter", "tts_Speak", "main", kPanel, {}},
      {"misspelt app command from a local page", "zelto_gate", "main", "shell://localhost", {}},
      {"granted name without a command", "tiko_devtools", "main", kPanel, {kPattern1, kPattern3}},
  };
}

TEST(AccessRule, CapabilityCases) {
  auto authority = manifest::build_command_authority();
  for (const Case& c : cases()) {
    // Adds the case name to each failure below, which would otherwise show only values from a
    // shared loop.
    SCOPED_TRACE(c.name);
    AccessRequest request{c.key, c.window, c.window, c.address};
    auto result = shell::acl::check_access(*authority, request);
    if (c.grants.empty()) {
      // Stops the whole test at the first wrong case, because error() is meaningful only for a
      // refusal.
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), "Command " + c.key + " not allowed by ACL");
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error();
    std::vector<std::string> matched;
    for (const auto& grant : *result) {
      // A local grant is recorded by the marker alone, so its pattern source is not examined.
      matched.push_back(grant.context.local ? kLocal : grant.context.pattern_source);
    }
    EXPECT_EQ(matched, c.grants);
  }
}

// The key must come back unchanged in the message: capitals are not folded, and a plugin key with
// nothing after the bar keeps its bar.
TEST(AccessRule, RefusalNamesTheKeyAsSent) {
  auto authority = manifest::build_command_authority();
  struct Refusal {
    std::string key, window, text;
  };
  const Refusal refusals[] = {
      {"tts_speak", "zelto-game", "Command tts_speak not allowed by ACL"},
      {"plugin:window|close", "main", "Command plugin:window|close not allowed by ACL"},
      {"TTS_STOP", "main", "Command TTS_STOP not allowed by ACL"},
      {"plugin:window|", "main", "Command plugin:window| not allowed by ACL"},
  };
  for (const auto& r : refusals) {
    // The panel address is one that "main" is granted from, so these refusals come from the key or
    // the window, not from the address.
    auto result = shell::acl::check_access(*authority, {r.key, r.window, r.window, kPanel});
    ASSERT_FALSE(result.ok()) << r.key;
    EXPECT_EQ(result.error(), r.text);
  }
}

TEST(AccessRule, LockIsFreeAfterEveryAnswer) {
  auto authority = manifest::build_command_authority();
  // One window that is allowed and one that is refused, so both ways out of check_access are
  // covered.
  for (const char* window : {"main", "zelto-game"}) {
    (void)shell::acl::check_access(*authority, {"tts_speak", window, window, kPanel});
    // try_lock reports a lock left held as a failure, where lock() could hang the test. It is
    // released again at once so that the next pass finds it free.
    ASSERT_TRUE(authority->lock.try_lock()) << window;
    authority->lock.unlock();
  }
}

}  // namespace
