// The page bridge and launcher guard, as one UTF-8 script text.
#pragma once

#include <string_view>

std::string_view desktop_bridge_script();
