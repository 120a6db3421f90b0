// The `app` plugin: the application's identity as its embedded configuration gives it.
#include "framework/app.h"
#include "framework/internal.h"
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
  if (cmd == "register_listener" || cmd == "remove_listener") {
    auto event = arg_required_text(call, "event");
    if (!event) return answer.reject(event.error()), true;
    auto handler = arg_optional_u64(call, "handler");
    if (!handler) return answer.reject(handler.error()), true;
    if (!*handler) {
      answer.reject("invalid args `handler` for command `" + call.name + "`: command " + call.name +
                    " missing required key handler");
      return true;
    }
    // Application events reach the page like any other event of its window.
    detail::WindowRecord& window = *call.window.record;
    if (cmd == "register_listener") {
      window.page_listeners.emplace(*event, **handler);
    } else {
      auto [first, last] = window.page_listeners.equal_range(*event);
      for (auto it = first; it != last; ++it) {
        if (it->second == **handler) {
          window.page_listeners.erase(it);
          break;
        }
      }
    }
    answer.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace

const BuiltinPlugin kAppPlugin{"app", handle_app};

}  // namespace shell
