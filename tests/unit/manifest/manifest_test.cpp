// The permission catalogues and the resolved capability, checked against the tables they
// were written from.
#include "manifest/manifest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "build_settings.h"

namespace {

using shell::acl::PermissionManifest;

const std::vector<std::string> kAppCommands = {
    "tiko_devtools",
    "tiko_private_window",
    "tiko_set_options",
    "tts_available",
    "tts_speak",
    "tts_stop",
    "zelto_app_ready",
    "zelto_gate_open",
    "zelto_gate_show",
    "zelto_open_app_window",
    "zelto_open_window",
    "zelto_signin_forget",
    "zelto_signin_forget_here",
    "zelto_signin_mint",
    "zelto_signin_share",
    "zelto_signin_state",
    "zelto_update_begin",
    "zelto_update_chunk",
    "zelto_update_install",
    "zelto_window_ctl",
};

struct PluginDefaults {
  const char* plugin;
  std::vector<std::string> commands;  // the default set's order
};

const std::vector<PluginDefaults> kFrameworkDefaults = {
    {"app",
     {"version", "name", "framework_version", "identifier", "bundle_type", "register_listener",
      "remove_listener", "supports_multiple_windows"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "is_checked",
      "set_checked",
      "set_icon"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "activity_name",
                "scene_identifier",   "internal_toggle_maximize"}},
};

void expect_single_command_form(const shell::acl::Permission& p, const std::string& key) {
  SCOPED_TRACE(key + " " + p.identifier);
  const bool allow = p.identifier.rfind("allow-", 0) == 0;
  const bool deny = p.identifier.rfind("deny-", 0) == 0;
  ASSERT_TRUE(allow || deny);
  const auto& named = allow ? p.commands_allowed : p.commands_denied;
  const auto& other = allow ? p.commands_denied : p.commands_allowed;
  ASSERT_EQ(named.size(), 1u);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(p.identifier, manifest::permission_identifier(allow ? "allow-" : "deny-", named[0]));
  EXPECT_FALSE(p.description || p.version || p.scope_allow || p.scope_deny || p.platforms);
}

TEST(AppManifest, FortyPermissionsTwoPerCommandNoDefaultSet) {
  PermissionManifest m = manifest::app_permission_manifest();
  EXPECT_FALSE(m.default_set.has_value());
  EXPECT_TRUE(m.permission_sets.empty());
  EXPECT_FALSE(m.global_scope_schema.has_value());
  ASSERT_EQ(m.permissions.size(), 40u);

  std::vector<std::string> allowed, denied;
  for (const auto& [id, p] : m.permissions) {
    EXPECT_EQ(id, p.identifier);
    expect_single_command_form(p, "__app-acl__");
    if (!p.commands_allowed.empty()) allowed.push_back(p.commands_allowed[0]);
    if (!p.commands_denied.empty()) denied.push_back(p.commands_denied[0]);
  }
  // The map's byte order of identifiers gives the commands in byte order too.
  EXPECT_EQ(allowed, kAppCommands);
  EXPECT_EQ(denied, kAppCommands);
  EXPECT_EQ(std::vector<std::string>(manifest::app_command_names().begin(),
                                     manifest::app_command_names().end()),
            kAppCommands);
}

TEST(AppManifest, IdentifierRule) {
  struct Case {
    const char* prefix;
    const char* command;
    const char* id;
  };
  const Case cases[] = {
      {"allow-", "zelto_open_app_window", "allow-zelto-open-app-window"},
      {"deny-", "zelto_signin_forget_here", "deny-zelto-signin-forget-here"},
      {"allow-", "tts_speak", "allow-tts-speak"},
      {"deny-", "tiko_devtools", "deny-tiko-devtools"},
  };
  PermissionManifest m = manifest::app_permission_manifest();
  for (const auto& c : cases) {
    EXPECT_EQ(manifest::permission_identifier(c.prefix, c.command), c.id);
    ASSERT_TRUE(m.permissions.count(c.id)) << c.id;
  }
  // No case folding: a capitalised identifier is not in the catalogue.
  EXPECT_FALSE(m.permissions.count("allow-TTS-speak"));
}

TEST(ManifestMap, ElevenManifestsWithStockCountsAndDefaultSets) {
  auto map = manifest::manifest_map();
  struct Stock {
    const char* key;
    size_t permissions;
    size_t defaults;
  };
  const Stock stock[] = {
      {"core:app", 30, 8},   {"core:event", 8, 4},    {"core:image", 10, 5},
      {"core:menu", 44, 22}, {"core:path", 16, 8},    {"core:resources", 2, 1},
      {"core:tray", 24, 12}, {"core:webview", 36, 4}, {"core:window", 156, 28},
  };
  std::set<std::string> keys;
  for (const auto& [key, m] : map) keys.insert(key);
  std::set<std::string> expected = {"__app-acl__", "core"};
  for (const auto& s : stock) expected.insert(s.key);
  EXPECT_EQ(keys, expected);

  for (const auto& s : stock) {
    SCOPED_TRACE(s.key);
    const PermissionManifest& m = map.at(s.key);
    EXPECT_EQ(m.permissions.size(), s.permissions);
    EXPECT_TRUE(m.permission_sets.empty());
    EXPECT_FALSE(m.global_scope_schema.has_value());
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->description, "");
    EXPECT_EQ(m.default_set->permissions.size(), s.defaults);
    for (const auto& id : m.default_set->permissions) {
      EXPECT_EQ(id.rfind("allow-", 0), 0u) << id;
      EXPECT_TRUE(m.permissions.count(id)) << id;
    }
    size_t allows = 0;
    for (const auto& [id, p] : m.permissions) {
      expect_single_command_form(p, s.key);
      allows += p.identifier.rfind("allow-", 0) == 0;
    }
    EXPECT_EQ(allows * 2, s.permissions);  // allow- and deny- in pairs
  }

  const PermissionManifest& core = map.at("core");
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_set.has_value());
  EXPECT_EQ(core.default_set->identifier, "default");
  EXPECT_EQ(core.default_set->permissions,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(ManifestMap, DefaultSetsListTheirCommandsInOrder) {
  auto map = manifest::manifest_map();
  for (const auto& plugin : kFrameworkDefaults) {
    SCOPED_TRACE(plugin.plugin);
    const PermissionManifest& m = map.at(std::string("core:") + plugin.plugin);
    std::vector<std::string> commands;
    for (const auto& id : m.default_set->permissions) {
      commands.push_back(m.permissions.at(id).commands_allowed.at(0));
    }
    EXPECT_EQ(commands, plugin.commands);
  }
}

TEST(Capability, AllowedMapHoldsEveryKeyWithItsFourGrants) {
  auto authority = manifest::build_command_authority();
  ASSERT_TRUE(authority);
  EXPECT_TRUE(authority->has_app_manifest);
  EXPECT_TRUE(authority->denied.empty());
  EXPECT_TRUE(authority->command_scopes.empty());
  EXPECT_TRUE(authority->global_scopes.empty());
  EXPECT_EQ(authority->manifests.size(), 11u);

  std::set<std::string> expected(kAppCommands.begin(), kAppCommands.end());
  for (const auto& plugin : kFrameworkDefaults) {
    for (const auto& command : plugin.commands) {
      expected.insert("plugin:" + std::string(plugin.plugin) + "|" + command);
    }
  }
  ASSERT_EQ(expected.size(), 112u);  // the table's own size: 20 + 92
  std::set<std::string> keys;
  for (const auto& [key, grants] : authority->allowed) keys.insert(key);
  EXPECT_EQ(keys, expected);

  const std::vector<std::string> patterns = {
      std::string("https://") + settings::kAppHost,
      std::string("https://") + settings::kSecondHost,
      std::string("https://*.") + settings::kPlatformDomain,
  };
  for (const auto& [key, grants] : authority->allowed) {
    SCOPED_TRACE(key);
    ASSERT_EQ(grants.size(), 4u);
    for (size_t i = 0; i < grants.size(); ++i) {
      const auto& grant = grants[i];
      EXPECT_EQ(grant.context.local, i == 0);
      if (i > 0) {
        EXPECT_EQ(grant.context.pattern_source, patterns[i - 1]);
        EXPECT_TRUE(grant.context.pattern);
      }
      std::vector<std::string> labels;
      for (const auto& p : grant.window_labels) labels.push_back(p.source);
      EXPECT_EQ(labels, (std::vector<std::string>{"main", "zelto-battle-*", "private-*"}));
      EXPECT_TRUE(grant.webview_labels.empty());
      EXPECT_FALSE(grant.scope_id.has_value());
    }
  }
}

TEST(Capability, ResolvingAnUnknownReferenceIsAnError) {
  auto map = manifest::manifest_map();
  const char* bad[] = {"core:nothing:default", "allow-tts-speek", "core:window:allow-fly"};
  for (const char* reference : bad) {
    auto keys = manifest::resolve_command_keys({reference}, map);
    ASSERT_FALSE(keys.ok()) << reference;
    EXPECT_NE(keys.error().find(reference), std::string::npos) << keys.error();
  }
  auto one = manifest::resolve_command_keys({"core:window:allow-title", "allow-tts-stop"}, map);
  ASSERT_TRUE(one.ok()) << one.error();
  EXPECT_EQ(*one, (std::vector<std::string>{"plugin:window|title", "tts_stop"}));
}

}  // namespace
