// The compiled-in panel page address: the one definition of the panel's host.
#pragma once

#include <string>

// "https://" + the application host + "/app/ambrel?standalone=1&sv=1.0.0.2"
const std::string& builtin_panel_address();
