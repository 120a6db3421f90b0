// Built-in plugins: the framework's own commands, keyed "plugin:NAME|CMD".
#pragma once

#include <span>
#include <string_view>

#include "framework/command.h"

namespace shell {

struct BuiltinPlugin {
  std::string_view name;
  // CMD is the part after "|". Answers through call.responder (now or later) and returns
  // true, or returns false when the plugin has no such command ("Command CMD not found").
  bool (*handle)(CommandCall& call, std::string_view cmd);
};

// Every built-in plugin (framework/plugins/registry.cpp).
std::span<const BuiltinPlugin> builtin_plugins();

// One plugin per file, each defining its own entry.
extern const BuiltinPlugin kEventPlugin;
extern const BuiltinPlugin kAppPlugin;
extern const BuiltinPlugin kWindowPlugin;
extern const BuiltinPlugin kWebviewPlugin;
extern const BuiltinPlugin kPathPlugin;
extern const BuiltinPlugin kResourcesPlugin;

}  // namespace shell
