// The `resources` plugin. The framework keeps no page-owned native resources (it has no
// image, menu or tray objects), so no resource id is ever valid.
#include "framework/plugins/plugin.h"

namespace shell {
namespace {

bool handle_resources(CommandCall& call, std::string_view cmd) {
  if (cmd != "close") return false;
  auto rid = arg_optional_u64(call, "rid");
  if (!rid) return call.responder.reject(rid.error()), true;
  if (!*rid) {
    call.responder.reject(missing_key_text(call, "rid"));
    return true;
  }
  call.responder.reject("resource id " + std::to_string(**rid) + " is invalid");
  return true;
}

}  // namespace

const BuiltinPlugin kResourcesPlugin{"resources", handle_resources};

}  // namespace shell
