// The `path` plugin: path text operations and the application's base directories.
#include "framework/plugins/path_plugin.h"

#include <unistd.h>

#include <climits>

#include "framework/app.h"
#include "framework/plugins/plugin.h"

namespace shell {
namespace {

// A required list of strings under KEY.
support::Result<std::vector<std::string>> arg_text_list(const CommandCall& call,
                                                        std::string_view key) {
  auto found = arg_optional_value(call, key);
  if (!found) return support::fail(found.error());
  const nlohmann::json* value = *found;
  if (!value) return support::fail(missing_key_text(call, key));
  if (!value->is_array()) {
    return support::fail(
        invalid_args_text(call, key, "invalid type: expected a sequence of strings"));
  }
  std::vector<std::string> out;
  for (const auto& item : *value) {
    if (!item.is_string()) {
      return support::fail(
          invalid_args_text(call, key, "invalid type: expected a sequence of strings"));
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::string current_dir() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

bool handle_path(CommandCall& call, std::string_view cmd) {
  const Responder& answer = call.responder;
  if (cmd == "resolve" || cmd == "join") {
    auto parts = arg_text_list(call, "paths");
    if (!parts) return answer.reject(parts.error()), true;
    answer.resolve(cmd == "join" ? path_rules::join(*parts)
                                 : path_rules::resolve(*parts, current_dir()));
    return true;
  }
  if (cmd == "resolve_directory") {
    auto directory = arg_required_text(call, "directory");
    if (!directory) return answer.reject(directory.error()), true;
    auto sub = arg_optional_text(call, "path");
    if (!sub) return answer.reject(sub.error()), true;
    auto base = path_rules::base_directory(*directory, app_context(call.app).config.identifier);
    if (!base) return answer.reject(base.error()), true;
    answer.resolve(*sub ? path_rules::join({*base, **sub}) : *base);
    return true;
  }
  if (cmd == "normalize" || cmd == "dirname" || cmd == "extname" || cmd == "basename" ||
      cmd == "is_absolute") {
    auto path = arg_required_text(call, "path");
    if (!path) return answer.reject(path.error()), true;
    if (cmd == "normalize") answer.resolve(path_rules::normalize(*path));
    if (cmd == "dirname") answer.resolve(path_rules::dirname(*path));
    if (cmd == "extname") answer.resolve(path_rules::extname(*path));
    if (cmd == "is_absolute") answer.resolve(path_rules::is_absolute(*path));
    if (cmd == "basename") {
      auto ext = arg_optional_text(call, "ext");
      if (!ext) return answer.reject(ext.error()), true;
      answer.resolve(path_rules::basename(*path, ext->value_or("")));
    }
    return true;
  }
  return false;
}

}  // namespace

const BuiltinPlugin kPathPlugin{"path", handle_path};

}  // namespace shell
