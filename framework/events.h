// Events: from native code or pages, to the pages that listen and to in-process listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "framework/command.h"
#include "support/result.h"

namespace shell {

// To every listening page of every window and to every in-process listener of EVENT.
// Callable from any thread; pages are reached on the main thread. Pages see the payload's
// members in the order they were added.
support::Status<> emit(const ShellApp& app, std::string_view event,
                       const nlohmann::ordered_json& payload);

// To the listening page of the window labelled TARGET only, and to in-process listeners.
support::Status<> emit_to(const ShellApp& app, std::string_view target, std::string_view event,
                          const nlohmann::ordered_json& payload);

using ListenerId = uint64_t;

// In-process listener; called on the emitting thread.
ListenerId listen(const ShellApp& app, std::string event,
                  std::function<void(const nlohmann::json& payload)> handler);
void unlisten(const ShellApp& app, ListenerId id);

}  // namespace shell
