#include "framework/plugins/plugin.h"

namespace shell {

std::span<const BuiltinPlugin> builtin_plugins() {
  // image, menu and tray are not provided: their commands end as not found.
  static const BuiltinPlugin plugins[] = {
      kEventPlugin, kAppPlugin, kWindowPlugin, kWebviewPlugin, kPathPlugin, kResourcesPlugin,
  };
  return plugins;
}

}  // namespace shell
