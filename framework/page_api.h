// The constant page API script: builds `window.__SHELL__` in the top frame of every page.
#pragma once

#include <string_view>

namespace shell {

std::string_view page_api_script();

}  // namespace shell
