// After the key check: the access rule, then a built-in plugin or the invoke handler.
#include "framework/internal.h"
#include "framework/plugins/plugin.h"

namespace shell::detail {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

support::Result<std::vector<acl::CommandGrant>> admit(const AppRecord& app,
                                                      const WindowRecord& window,
                                                      std::string_view name,
                                                      std::string_view caller_address) {
#ifdef SHELL_HAVE_ACL
  if (app.context.authority) {
    acl::AccessRequest request{name, window.label, window.label, caller_address};
    return acl::check_access(*app.context.authority, request);
  }
#else
  (void)app;
  (void)window;
  (void)caller_address;
#endif
  // Without an authority nothing is admitted.
  return support::fail("Command " + std::string(name) + " not allowed by ACL");
}

}  // namespace

void dispatch(const std::shared_ptr<AppRecord>& app, const std::shared_ptr<WindowRecord>& window,
              std::string name, CommandPayload payload, std::string_view caller_address,
              Responder responder) {
  auto grants = admit(*app, *window, name, caller_address);
  if (!grants.ok()) {
    responder.reject(grants.error());
    return;
  }
  CommandCall call{std::move(name), std::move(payload), handle_of(window),
                   app_handle(app), responder,          std::move(grants).value()};

  std::string_view key = call.name;
  if (key.substr(0, kPluginPrefix.size()) == kPluginPrefix) {
    std::string_view rest = key.substr(kPluginPrefix.size());
    size_t bar = rest.find('|');
    std::string_view plugin = rest.substr(0, bar);
    std::string cmd(bar == std::string_view::npos ? rest : rest.substr(bar + 1));
    for (const BuiltinPlugin& entry : builtin_plugins()) {
      if (bar != std::string_view::npos && entry.name == plugin) {
        if (entry.handle(call, cmd)) return;
        break;
      }
    }
    responder.reject(not_found(cmd));
    return;
  }

  std::string shown = call.name;
  if (!app->invoke_handler || !app->invoke_handler(std::move(call))) {
    responder.reject(not_found(shown));
  }
}

}  // namespace shell::detail
