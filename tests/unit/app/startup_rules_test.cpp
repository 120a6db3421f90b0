// Start-up rules that need no window.
#include "src/main/startup_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "src/main/panel_address.h"

namespace {

using Args = std::vector<std::string>;

TEST(Switches, MatchByteForByteAnywhereProgramNameIncluded) {
  struct Case {
    Args args;
    bool state, signout;
  };
  const Case cases[] = {
      {{"zelto-ambrel"}, false, false},
      {{"zelto-ambrel", "--zelto-signout"}, false, true},
      {{"zelto-ambrel", "--zelto-signin-state"}, true, false},
      {{"--zelto-signout"}, false, true},  // the program name itself
      {{"--zelto-signin-state", "x"}, true, false},
      {{"zelto-ambrel", "https://x", "y", "--zelto-signout"}, false, true},
      {{"zelto-ambrel", "--zelto-signout", "--zelto-signin-state"}, true, true},
      {{"zelto-ambrel", "--zelto-signout=1"}, false, false},
      {{"zelto-ambrel", "--zelto-signin-state=yes"}, false, false},
      {{"zelto-ambrel", "--ZELTO-SIGNOUT"}, false, false},
      {{"zelto-ambrel", "--zelto-signou"}, false, false},
      {{"zelto-ambrel", "--zelto-signin-stat"}, false, false},
      {{"zelto-ambrel", " --zelto-signout"}, false, false},
      {{"zelto-ambrel", std::string("--zelto-signout\0", 16)}, false, false},
  };
  for (const Case& c : cases) {
    const SwitchSet found = scan_switches(c.args);
    EXPECT_EQ(found.state, c.state) << c.args.back();
    EXPECT_EQ(found.signout, c.signout) << c.args.back();
  }
}

TEST(WebkitDefaults, SetOnlyWhenAbsentEmptyValuesKept) {
  struct Case {
    std::optional<std::string> dmabuf, compositing;
    std::string dmabuf_after, compositing_after;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {none, none, "1", "1"}, {none, "", "1", ""},       {"", none, "", "1"},
      {"0", "0", "0", "0"},   {"yes", none, "yes", "1"},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] :
         {std::pair{"WEBKIT_DISABLE_DMABUF_RENDERER", c.dmabuf},
          std::pair{"WEBKIT_DISABLE_COMPOSITING_MODE", c.compositing}}) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    apply_webkit_env_defaults();
    ASSERT_NE(getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
    ASSERT_NE(getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), nullptr);
    EXPECT_EQ(std::string(getenv("WEBKIT_DISABLE_DMABUF_RENDERER")), c.dmabuf_after);
    EXPECT_EQ(std::string(getenv("WEBKIT_DISABLE_COMPOSITING_MODE")), c.compositing_after);
  }
}

TEST(StartAddress, AcceptsHttpsOnThePanelHostVerbatim) {
  const std::string host = settings::kAppHost;
  std::string upper_host = host;
  for (char& c : upper_host) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // The first letter in its full-width form: the same host once mapped to ASCII.
  std::string wide_host = host;
  if (host[0] >= 'a' && host[0] <= 'z') {
    const unsigned wide = 0xFF41u + static_cast<unsigned>(host[0] - 'a');
    wide_host = std::string{static_cast<char>(0xE0 | (wide >> 12)),
                            static_cast<char>(0x80 | ((wide >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (wide & 0x3F))} +
                host.substr(1);
  }
  const std::string builtin = builtin_panel_address();
  const std::pair<Args, std::string> cases[] = {
      {{"zelto-ambrel", "https://" + wide_host + "/x"}, "https://" + wide_host + "/x"},
      {{"zelto-ambrel"}, builtin},
      {{"zelto-ambrel", "https://" + host + "/other/page?x=1#f"},
       "https://" + host + "/other/page?x=1#f"},
      {{"zelto-ambrel", "HTTPS://" + upper_host + "/Other?Q"},
       "HTTPS://" + upper_host + "/Other?Q"},
      {{"zelto-ambrel", "https://" + host + ":8443/x"}, "https://" + host + ":8443/x"},
      {{"zelto-ambrel", "https://user:pw@" + host + "/"}, "https://user:pw@" + host + "/"},
      {{"zelto-ambrel", "  https://" + host + "/x"}, "  https://" + host + "/x"},
      {{"zelto-ambrel", "https://" + host + "/a", "https://" + host + "/b"},
       "https://" + host + "/a"},
      {{"zelto-ambrel", "https://" + host + "/a", "--x"}, "https://" + host + "/a"},
      {{"zelto-ambrel", "http://" + host + "/x"}, builtin},
      {{"zelto-ambrel", "https://other.example/x"}, builtin},
      {{"zelto-ambrel", "https://sub." + host + "/x"}, builtin},
      {{"zelto-ambrel", "https://" + std::string(settings::kPlatformDomain) + "/x"}, builtin},
      {{"zelto-ambrel", "/app/ambrel"}, builtin},
      {{"zelto-ambrel", "not a url"}, builtin},
      {{"zelto-ambrel", "https://[::1"}, builtin},
      {{"zelto-ambrel", "--zelto-signout=1"}, builtin},
      {{"zelto-ambrel", "file:///etc/passwd"}, builtin},
      {{"zelto-ambrel", "https://" + host + "/\xff"}, builtin},  // not UTF-8
      {{"zelto-ambrel", ""}, builtin},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(choose_start_address(args), expected) << args.back();
  }
}

void set_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

TEST(WindowTitle, FollowsTheLocaleThenLanguage) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    bool persian;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {none, none, none, "fa_IR.UTF-8", true},  {"en:fa", none, none, "fa_IR.UTF-8", false},
      {"fa", none, none, "en_US.UTF-8", true},  {"fa", none, none, "C", false},
      {"fa", none, none, "C.UTF-8", false},     {"fa", none, none, "POSIX", false},
      {"fa", none, none, none, false},          {none, none, none, none, false},
      {none, "   ", none, "fa", true},          {none, "en_US.UTF-8", none, "fa", false},
      {":fa", none, none, "de_DE.UTF-8", true}, {":::", none, none, "fa_IR", true},
      {"  ", none, none, "fa_IR", true},        {"fa", none, none, "c", true},
      {"fa", none, none, " C ", false},  // trimmed before the C test
      {none, none, "fa_IR", "en_US", true},     {none, "", "", "fa", true},
      {" : en : fa", none, none, "fa", false},  {"de:fa", none, none, "fa", false},
      {"fa", "\xff", none, "en_US", true},  // LC_ALL not Unicode counts as unset
      {"\xff", none, none, "fa", true},
  };
  for (const Case& c : cases) {
    set_env("LANGUAGE", c.language);
    set_env("LC_ALL", c.lc_all);
    set_env("LC_MESSAGES", c.lc_messages);
    set_env("LANG", c.lang);
    EXPECT_EQ(window_title(), c.persian ? std::string(settings::kDisplayNameFa) : "Ambrel")
        << c.language.value_or("-") << " | " << c.lc_all.value_or("-") << " | "
        << c.lc_messages.value_or("-") << " | " << c.lang.value_or("-");
  }
}

TEST(PersianLang, PrimaryPartNamesPersian) {
  const std::pair<std::string, bool> cases[] = {
      {"fa_IR.UTF-8", true},  {"FA", true},       {"fa-IR", true}, {"pes_IR", true},
      {"prs", true},          {"fas", true},      {"PER", true},   {" fa ", true},
      {"fa@latin", true},     {"fa.UTF-8", true}, {"far", false},  {"f", false},
      {"en_US.UTF-8", false}, {"", false},        {"   ", false},  {"-fa", false},
      {"f\xc3\xa1", false},   {"persian", false},
  };
  for (const auto& [tag, persian] : cases) EXPECT_EQ(is_persian_lang(tag), persian) << tag;
}

}  // namespace
