/*
 * Builds the address once, on first use; the returned reference stays valid until static objects
 * are destroyed at exit.
 */
#include "src/main/panel_address.h"

#include "build_settings.h"

const std::string& builtin_panel_address() {
  static const std::string address =
      std::string("https://") + settings::kAppHost + "/app/ambrel?standalone=1&sv=1.0.0.2";
  return address;
}
