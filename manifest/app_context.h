// Building the embedded application context, once per process, on its own thread.
#pragma once

#include <memory>
#include <optional>

#include "framework/context.h"

// The embedded page files: one Brotli-compressed stub page.
shell::PageAssets embedded_page_assets();

shell::AppContext generate_app_context(shell::PageAssets assets);
shell::AppContext run_context_builder(shell::PageAssets assets);

// Body of the context-creation thread: builds the context into the shared result slot.
void context_thread_main(shell::PageAssets assets,
                         std::shared_ptr<std::optional<shell::AppContext>> result);
