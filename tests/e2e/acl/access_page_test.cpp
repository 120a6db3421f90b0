// The access rule end to end: real pages in real windows of a program that runs the
// application's own embedded context, calling through the page API.
#include <gtest/gtest.h>

#include <string>

#include "build_settings.h"
#include "tests/e2e/acl/harness.h"

namespace acl_e2e {
namespace {

// kPanel and kPattern1 hold the same text in two roles: the first is an address to open, the
// second the pattern expected back as a grant. The build settings supply the hosts, so the
// expectations follow them.
const std::string kHost = settings::kAppHost;
const std::string kPanel = "https://" + kHost;
const std::string kDomain = settings::kPlatformDomain;
const std::string kPattern1 = "https://" + kHost;
const std::string kPattern2 = std::string("https://") + settings::kSecondHost;
const std::string kPattern3 = "https://*." + kDomain;
// A list of [command, arguments] pairs. json::array is needed: a plain brace list of pairs that
// start with a string would become a JSON object.
const nlohmann::json kSpeak = nlohmann::json::array({{"tts_speak", {{"text", "hi"}}}});

std::string refusal(const std::string& key) {
  return "Command " + key + " not allowed by ACL";
}

// Each window's tts_speak outcome: the matched grants, or the refusal text.
void expect_speak(const std::map<std::string, PageProbe>& probes, const std::string& label,
                  const nlohmann::json& grants) {
  SCOPED_TRACE(label);
  // A find, not operator[], so that a window without a result fails the check instead of gaining
  // an empty entry. The ASSERT leaves this helper only; the test goes on with its next window.
  auto found = probes.find(label);
  ASSERT_NE(found, probes.end());
  const nlohmann::json& call = found->second.calls.at("tts_speak");
  // Null stands for an expected refusal; otherwise the answer must equal the list of grants, order
  // included, as JSON arrays compare element by element.
  if (grants.is_null()) {
    EXPECT_FALSE(call["ok"].get<bool>()) << call.dump();
    EXPECT_EQ(call.value("error", ""), refusal("tts_speak")) << found->second.href;
  } else {
    ASSERT_TRUE(call["ok"].get<bool>()) << call.dump();
    EXPECT_EQ(call["value"], grants) << found->second.href;
  }
}

TEST(AccessPages, WindowLabelsDecide) {
  ProbeRun run;
  const std::string page = kPanel + "/app/ambrel?standalone=1";
  // The windows all open the same page, so the label alone can make the outcomes differ.
  auto probes = run.run({{"main", page},
                         {"zelto-game", page},
                         {"zelto-battle-", page},
                         {"zelto-battle-7", page},
                         {"private-x", page},
                         {"Main", page}},
                        kSpeak);
  // The panel's host is granted twice, by its exact pattern and by the subdomain wildcard, and
  // both come back.
  const nlohmann::json panel = {kPattern1, kPattern3};
  expect_speak(probes, "main", panel);
  // A battle label passes with nothing after its last dash as well as with "7" there.
  expect_speak(probes, "zelto-battle-", panel);
  expect_speak(probes, "zelto-battle-7", panel);
  expect_speak(probes, "private-x", panel);
  expect_speak(probes, "zelto-game", nullptr);
  // Labels are case-sensitive: "Main" is refused where "main" is granted.
  expect_speak(probes, "Main", nullptr);
}

TEST(AccessPages, PageOriginsDecide) {
  ProbeRun run;
  auto probes =
      run.run({{"main", kPanel + "/app/ambrel/deep/page?standalone=1&sv=1.0.0.2#section"},
               {"private-second", std::string("https://") + settings::kSecondHost + "/any"},
               {"private-deep", "https://deep.sub." + kDomain + "/x?y"},
               {"private-bare", "https://" + kDomain + "/"},
               {"private-lookalike", "https://evil" + kDomain + "/"},
               {"private-foreign", "https://foreign.example/"},
               {"private-http", "http://" + kHost + "/app/ambrel"}},
              kSpeak);
  // The path, query and fragment of the address do not affect the match.
  expect_speak(probes, "main", {kPattern1, kPattern3});
  expect_speak(probes, "private-second", {kPattern2, kPattern3});
  // The wildcard spans several levels, so "deep.sub." before the domain still matches. The braces
  // build a one-element array, not a bare string.
  expect_speak(probes, "private-deep", {kPattern3});
  expect_speak(probes, "private-bare", nullptr);
  expect_speak(probes, "private-lookalike", nullptr);
  expect_speak(probes, "private-foreign", nullptr);
  expect_speak(probes, "private-http", nullptr);
  // Shows that the page really stayed on plain http, so the refusal above comes from the scheme
  // and not from a page that failed to open.
  EXPECT_EQ(probes["private-http"].href, "http://" + kHost + "/app/ambrel");
}

TEST(AccessPages, LocalPagesGetTheStubAndTheLocalGrant) {
  ProbeRun run;
  nlohmann::json calls = kSpeak;
  // On a JSON array this appends the braces as one [command, arguments] pair.
  calls.push_back({"plugin:app|version", nlohmann::json::object()});
  auto probes = run.run({{"main", "shell://localhost/"},
                         {"private-deep", "shell://localhost/some/deep/path?x=1#f"},
                         {"private-index", "shell://localhost/index.html"},
                         {"zelto-game", "shell://localhost/"}},
                        calls);
  // Three different paths, one with a query and fragment, must give the same stub page and the
  // same grant.
  for (const char* label : {"main", "private-deep", "private-index"}) {
    expect_speak(probes, label, {"local"});
    const PageProbe& probe = probes[label];
    // The exact byte length of the stub; any edit to that page has to change this number too.
    EXPECT_EQ(probe.page.size(), 472u) << label;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(probe.page.rfind("<!doctype html>\n<!--\n", 0), 0u) << label;
    EXPECT_EQ(probe.calls.at("plugin:app|version")["value"], "1.0.0") << label;
  }
  // A local page does not lift the label rule: this window is refused both commands, as it is on a
  // remote page.
  expect_speak(probes, "zelto-game", nullptr);
  EXPECT_EQ(probes["zelto-game"].calls["plugin:app|version"].value("error", ""),
            refusal("plugin:app|version"));
}

TEST(AccessPages, CommandNames) {
  ProbeRun run;
  // Mixes granted names, a misspelling, a change of case and plugin commands, so that the table
  // below can tell the kinds of refusal apart.
  const nlohmann::json calls = nlohmann::json::array({
      {"tiko_devtools", nlohmann::json::object()},
      {"tiko_set_options", nlohmann::json::object()},
      {"tiko_private_window", nlohmann::json::object()},
      {"tts_speek", {{"text", "hi"}}},
      {"TTS_STOP", nlohmann::json::object()},
      {"plugin:window|title", nlohmann::json::object()},
      {"plugin:window|close", nlohmann::json::object()},
      {"plugin:window|set_title", {{"title", "x"}}},
      {"plugin:image|new", nlohmann::json::object()},
      {"plugin:menu|popup", nlohmann::json::object()},
      {"plugin:tray|set_icon", nlohmann::json::object()},
      {"plugin:app|version", nlohmann::json::object()},
      {"plugin:app|name", nlohmann::json::object()},
      {"plugin:app|identifier", nlohmann::json::object()},
      {"zelto_app_ready", nlohmann::json::object()},
  });
  auto probes = run.run({{"main", kPanel + "/app/ambrel"}}, calls);
  // Guards the operator[] below, which would otherwise create an empty probe for a missing window.
  ASSERT_TRUE(probes.count("main"));
  auto& seen = probes["main"].calls;
  struct Expect {
    const char* name;
    const char* error;  // null: answered
  };
  // The text shows where a call stopped. "not allowed by ACL" means the access rule refused it;
  // "not found" means no handler answered to the name. For the plugin commands in the second group
  // the text carries just the part after the bar: "new", not "plugin:image|new".
  const Expect refused[] = {
      {"tiko_devtools", "Command tiko_devtools not found"},
      {"tiko_set_options", "Command tiko_set_options not found"},
      {"tiko_private_window", "Command tiko_private_window not found"},
      {"tts_speek", "Command tts_speek not allowed by ACL"},
      {"TTS_STOP", "Command TTS_STOP not allowed by ACL"},
      {"plugin:window|close", "Command plugin:window|close not allowed by ACL"},
      {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:image|new", "Command new not found"},
      {"plugin:menu|popup", "Command popup not found"},
      {"plugin:tray|set_icon", "Command set_icon not found"},
  };
  for (const auto& e : refused) {
    EXPECT_FALSE(seen[e.name]["ok"].get<bool>()) << e.name;
    EXPECT_EQ(seen[e.name].value("error", ""), e.error);
  }
  EXPECT_EQ(seen["plugin:window|title"]["value"], "T main");
  EXPECT_EQ(seen["plugin:app|version"]["value"], "1.0.0");
  EXPECT_EQ(seen["plugin:app|name"]["value"], "Zelto-ambrel");
  EXPECT_EQ(seen["plugin:app|identifier"]["value"], "io.zelto.desktop.ambrel");

  // What reached the router: the granted names, never the refused ones.
  const nlohmann::json routed = seen["zelto_app_ready"]["value"];
  // The tiko names are here although they ended in "not found": they passed the access rule and
  // reached the router. The misspelt and upper-case names are absent, and so are the plugin
  // commands, even those that were answered.
  EXPECT_EQ(routed, nlohmann::json({"tiko_devtools", "tiko_set_options", "tiko_private_window",
                                    "zelto_app_ready"}));
}

TEST(AccessPages, PluginsAnswerFromTheRealWindow) {
  ProbeRun run;
  // The order matters at the end: the toggle changes the window, so the size and position queries
  // come before it, and the wait gives the window manager time to act before is_maximized is read.
  // Results are looked up by command name, so each command appears once.
  const nlohmann::json calls = nlohmann::json::array({
      {"plugin:window|get_all_windows", nlohmann::json::object()},
      {"plugin:window|inner_size", nlohmann::json::object()},
      {"plugin:window|scale_factor", nlohmann::json::object()},
      {"plugin:window|is_decorated", nlohmann::json::object()},
      {"plugin:window|is_resizable", nlohmann::json::object()},
      {"plugin:window|is_visible", nlohmann::json::object()},
      {"plugin:window|is_fullscreen", nlohmann::json::object()},
      {"plugin:window|title", {{"label", "private-other"}}},
      {"plugin:window|available_monitors", nlohmann::json::object()},
      {"plugin:window|theme", nlohmann::json::object()},
      {"plugin:window|outer_size", nlohmann::json::object()},
      {"plugin:window|inner_position", nlohmann::json::object()},
      {"plugin:window|outer_position", nlohmann::json::object()},
      {"plugin:window|is_minimized", nlohmann::json::object()},
      {"plugin:window|is_closable", nlohmann::json::object()},
      {"plugin:window|is_enabled", nlohmann::json::object()},
      {"plugin:window|is_always_on_top", nlohmann::json::object()},
      {"plugin:window|primary_monitor", nlohmann::json::object()},
      {"plugin:window|monitor_from_point", {{"x", 10}, {"y", 10}}},
      {"plugin:window|activity_name", nlohmann::json::object()},
      {"plugin:window|cursor_position", nlohmann::json::object()},
      {"plugin:webview|get_all_webviews", nlohmann::json::object()},
      {"plugin:webview|webview_size", nlohmann::json::object()},
      {"plugin:path|join", {{"paths", {"a", "b/../c"}}}},
      {"plugin:path|basename", {{"path", "/x/y.html"}, {"ext", ".html"}}},
      {"plugin:app|supports_multiple_windows", nlohmann::json::object()},
      {"plugin:resources|close", {{"rid", 7}}},
      {"plugin:app|register_listener", {{"event", "app-event"}, {"handler", 5}}},
      {"plugin:app|remove_listener", {{"event", "app-event"}, {"handler", 5}}},
      {"plugin:window|internal_toggle_maximize", nlohmann::json::object()},
      {"__wait", {{"ms", 1500}}},
      {"plugin:window|is_maximized", nlohmann::json::object()},
  });
  // The second window gives the list queries two entries and the title query a window other than
  // the caller.
  auto probes =
      run.run({{"main", kPanel + "/app/ambrel"}, {"private-other", kPanel + "/other"}}, calls);
  ASSERT_TRUE(probes.count("main"));
  auto& seen = probes["main"].calls;
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
  // the test goes on with whatever is stored under "value", null if nothing is.
  auto value = [&](const char* name) {
    EXPECT_TRUE(seen[name]["ok"].get<bool>()) << name << ": " << seen[name].dump();
    return seen[name]["value"];
  };
  nlohmann::json windows = value("plugin:window|get_all_windows");
  // Sorted first, so the order in which the windows are listed does not matter.
  std::sort(windows.begin(), windows.end());
  EXPECT_EQ(windows, nlohmann::json({"main", "private-other"}));
  EXPECT_EQ(value("plugin:window|inner_size"), nlohmann::json({{"width", 640}, {"height", 480}}));
  EXPECT_EQ(value("plugin:window|scale_factor"), 1);
  EXPECT_EQ(value("plugin:window|is_decorated"), true);
  EXPECT_EQ(value("plugin:window|is_resizable"), true);
  EXPECT_EQ(value("plugin:window|is_visible"), true);
  EXPECT_EQ(value("plugin:window|is_fullscreen"), false);
  // The call comes from "main" but names another label, and the answer is that window's title.
  EXPECT_EQ(value("plugin:window|title"), "T private-other");
  nlohmann::json monitors = value("plugin:window|available_monitors");
  // An ASSERT, since monitors[0] is read from here on.
  ASSERT_EQ(monitors.size(), 1u);
  // Ties the test to a display of exactly this size with a single monitor.
  EXPECT_EQ(monitors[0]["size"], nlohmann::json({{"width", 7680}, {"height", 4320}}));
  EXPECT_EQ(value("plugin:window|theme"), "light");
  // The window manager's frame lies around the inner area.
  const nlohmann::json outer = value("plugin:window|outer_size");
  // Not an exact size: a frame may add nothing, and its thickness depends on the window manager.
  EXPECT_GE(outer["width"].get<double>(), 640) << outer.dump();
  EXPECT_GE(outer["height"].get<double>(), 480) << outer.dump();
  const nlohmann::json inner_at = value("plugin:window|inner_position");
  const nlohmann::json outer_at = value("plugin:window|outer_position");
  EXPECT_GE(inner_at["x"].get<double>(), outer_at["x"].get<double>());
  EXPECT_GE(inner_at["y"].get<double>(), outer_at["y"].get<double>());
  EXPECT_EQ(value("plugin:window|is_minimized"), false);
  EXPECT_EQ(value("plugin:window|is_closable"), true);
  EXPECT_EQ(value("plugin:window|is_enabled"), true);
  EXPECT_EQ(value("plugin:window|is_always_on_top"), false);
  // With one monitor, the primary one and the one at point (10, 10) must both be it.
  EXPECT_EQ(value("plugin:window|primary_monitor")["size"], monitors[0]["size"]);
  EXPECT_EQ(value("plugin:window|monitor_from_point")["size"], monitors[0]["size"]);
  // Null is the real answer here; value has already checked that the call succeeded, which a
  // missing result would not.
  EXPECT_EQ(value("plugin:window|activity_name"), nullptr);
  const nlohmann::json cursor = value("plugin:window|cursor_position");
  EXPECT_TRUE(cursor["x"].is_number() && cursor["y"].is_number()) << cursor.dump();
  EXPECT_EQ(value("plugin:webview|get_all_webviews").size(), 2u);
  EXPECT_EQ(value("plugin:webview|webview_size"),
            nlohmann::json({{"width", 640}, {"height", 480}}));
  // The join also resolves "..": "a" and "b/../c" make "a/b/../c", which shortens to "a/c".
  EXPECT_EQ(value("plugin:path|join"), "a/c");
  // The given extension is cut from the last path element: "y.html" without ".html" is "y".
  EXPECT_EQ(value("plugin:path|basename"), "y");
  EXPECT_EQ(value("plugin:app|supports_multiple_windows"), true);
  // Read from seen directly, because value would fail on a call that is meant to be refused.
  EXPECT_EQ(seen["plugin:resources|close"].value("error", ""), "resource id 7 is invalid");
  // The answer repeats the handler number that was sent.
  EXPECT_EQ(value("plugin:app|register_listener"), 5);
  EXPECT_EQ(value("plugin:app|remove_listener"), nullptr);
  EXPECT_EQ(value("plugin:window|internal_toggle_maximize"), nullptr);
  EXPECT_EQ(value("plugin:window|is_maximized"), true);
}

// Plugins read their arguments with the framework's decoders and answer with its texts.
TEST(AccessPages, PluginArgumentErrors) {
  ProbeRun run;
  struct Case {
    const char* name;
    nlohmann::json args;
    std::string error;
  };
  // Builds the text for an absent key. For "paths" and "plugin:path|join" it ends in "command
  // plugin:path|join missing required key paths"; key and command each occur twice.
  auto missing = [](const std::string& key, const std::string& command) {
    return "invalid args `" + key + "` for command `" + command + "`: command " + command +
           " missing required key " + key;
  };
  // Most cases break one argument: a key left out, a number among strings, a number for a string,
  // or a negative id. The last one is well formed and fails later, because no window has that
  // label. Names must be unique in this table, as results are found by name.
  const Case cases[] = {
      {"plugin:path|join", nlohmann::json::object(), missing("paths", "plugin:path|join")},
      {"plugin:path|resolve",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `plugin:path|resolve`: invalid type: expected a "
       "sequence of strings"},
      {"plugin:path|dirname",
       {{"path", 3}},
       "invalid args `path` for command `plugin:path|dirname`: invalid type: found a "
       "non-negative integer, expected a string"},
      {"plugin:resources|close", nlohmann::json::object(),
       missing("rid", "plugin:resources|close")},
      {"plugin:window|monitor_from_point",
       {{"x", 1}},
       missing("y", "plugin:window|monitor_from_point")},
      {"plugin:event|listen", {{"event", "e"}}, missing("handler", "plugin:event|listen")},
      {"plugin:event|unlisten",
       {{"event", "e"}, {"eventId", -1}},
       "invalid args `eventId` for command `plugin:event|unlisten`: invalid type: found a "
       "negative integer, expected a non-negative integer"},
      {"plugin:window|title", {{"label", "nobody"}}, "window `nobody` is closed"},
  };
  nlohmann::json calls = nlohmann::json::array();
  // The calls are built from the same table that is checked below, so a new case needs one entry
  // only.
  for (const Case& c : cases) calls.push_back({c.name, c.args});
  auto probes = run.run({{"main", kPanel + "/app/ambrel"}}, calls);
  ASSERT_TRUE(probes.count("main"));
  auto& seen = probes["main"].calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default of true makes an answer without "ok" count as a success, so it fails this check
    // instead of passing unnoticed.
    EXPECT_FALSE(seen[c.name].value("ok", true)) << seen[c.name].dump();
    EXPECT_EQ(seen[c.name].value("error", ""), c.error);
  }
}

}  // namespace
}  // namespace acl_e2e
