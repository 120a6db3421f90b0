// The `app` plugin: the application's identity as its embedded configuration gives it.
#include "framework/app.h"
#include "framework/plugins/plugin.h"

namespace shell {
namespace {

// The version of this framework, reported to pages beside the application's own.
constexpr const char* kFrameworkVersion = "0.1.0";

std::string version_text(const semver::Version& v) {
  std::string text =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre_release.empty()) text += "-" + v.pre_release;
  if (!v.build_metadata.empty()) text += "+" + v.build_metadata;
  return text;
}

bool handle_app(CommandCall& call, std::string_view cmd) {
  const Responder& answer = call.responder;
  const AppContext& context = app_context(call.app);
  if (cmd == "version") return answer.resolve(version_text(context.package.version)), true;
  if (cmd == "name") return answer.resolve(context.package.name), true;
  if (cmd == "framework_version") return answer.resolve(kFrameworkVersion), true;
  if (cmd == "identifier") return answer.resolve(context.config.identifier), true;
  // A plain executable, not an installed bundle of a known kind.
  if (cmd == "bundle_type") return answer.resolve(nullptr), true;
  if (cmd == "supports_multiple_windows") return answer.resolve(true), true;
  // Application events reach the page like any other event of its window, so listening is
  // the event plugin's; its unlisten names the handler "eventId".
  if (cmd == "register_listener") return kEventPlugin.handle(call, "listen");
  if (cmd == "remove_listener") {
    if (nlohmann::json* args = std::get_if<0>(&call.payload.data);
        args && args->is_object() && args->contains("handler") && !args->contains("eventId")) {
      (*args)["eventId"] = (*args)["handler"];
    }
    return kEventPlugin.handle(call, "unlisten");
  }
  return false;
}

}  // namespace

const BuiltinPlugin kAppPlugin{"app", handle_app};

}  // namespace shell
