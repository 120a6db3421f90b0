#include "page-scripts/bridge_script.h"

// Placeholder until the bridge script is written.
std::string_view desktop_bridge_script() { return {}; }
