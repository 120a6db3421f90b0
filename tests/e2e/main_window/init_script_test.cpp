// The main window's init script and address, without a window.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "page-scripts/bridge_script.h"
#include "src/main/setup_shell.h"

namespace {

TEST(InitScript, TwoGlobalLinesThenTheBridgeUnchanged) {
  struct Case {
    std::string start, lang, first_lines;
  };
  const std::vector<Case> cases = {
      {"https://app.zelto.example/app/ambrel?standalone=1&sv=1.0.0.2", "fa",
       "window.__QZ_PANEL_URL=\"https://app.zelto.example/app/ambrel?standalone=1&sv=1.0.0.2\";\n"
       "window.__QZ_BOOT_LANG=\"fa\";\n"},
      {"https://app.zelto.example/a?q=\"x\\y\"\xc2\xa0", "",
       "window.__QZ_PANEL_URL=\"https://app.zelto.example/a?q=\\\"x\\\\y\\\"\\u{a0}\";\n"
       "window.__QZ_BOOT_LANG=\"\";\n"},
      {"https://app.zelto.example/app/ambrel?n=\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "en",
       "window.__QZ_PANEL_URL=\"https://app.zelto.example/app/ambrel?n=\xd8\xb3\xd9\x84\xd8\xa7\xd9"
       "\x85\";\nwindow.__QZ_BOOT_LANG=\"en\";\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(main_init_script(c.start, c.lang),
              c.first_lines + std::string(desktop_bridge_script()))
        << c.start;
  }
}

TEST(InitScript, CarriesTheBridgeWithThePlatformDomain) {
  const std::string bridge(desktop_bridge_script());
  EXPECT_NE(bridge.find(std::string("'") + settings::kPlatformDomain + "'"), std::string::npos);
  EXPECT_NE(bridge.find("__ZELTO_DESKTOP_BRIDGE_INSTALLED__"), std::string::npos);
  EXPECT_NE(bridge.find("__QZ_SCOPE_GUARD__"), std::string::npos);
  EXPECT_EQ(bridge.find("@ZELTO_"), std::string::npos);
}

TEST(MainWindowAddress, IsTheParsedAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://app.zelto.example/app/ambrel?standalone=1&sv=1.0.0.2",
       "https://app.zelto.example/app/ambrel?standalone=1&sv=1.0.0.2"},
      {"HTTPS://APP.ZELTO.EXAMPLE/app/ambrel", "https://app.zelto.example/app/ambrel"},
      {"  https://app.zelto.example:8443/x", "https://app.zelto.example:8443/x"},
      {"not an address", "shell://localhost/index.html"},
  };
  for (const auto& [typed, loaded] : cases) EXPECT_EQ(main_window_address(typed), loaded) << typed;
}

}  // namespace
