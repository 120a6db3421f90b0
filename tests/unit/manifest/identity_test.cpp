// The application's identity and configuration, and the context-creation thread.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "framework/page_api.h"
#include "manifest/app_context.h"

namespace {

TEST(AppContext, IdentityAndConfiguration) {
  shell::AppContext context = generate_app_context(embedded_page_assets());
  const shell::AppConfig& config = context.config;
  EXPECT_EQ(config.product_name, "Zelto-ambrel");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "io.zelto.desktop.ambrel");
  EXPECT_TRUE(config.with_global_page_api);
  EXPECT_FALSE(config.app_id_from_identifier);
  EXPECT_FALSE(config.freeze_prototype);
  EXPECT_EQ(config.icon_files,
            (std::vector<std::string>{"desktop-icons/32x32.png", "desktop-icons/128x128.png",
                                      "desktop-icons/128x128@2x.png", "desktop-icons/icon.png",
                                      "desktop-icons/icon.ico"}));

  const shell::PackageIdentity& package = context.package;
  EXPECT_EQ(package.name, "Zelto-ambrel");
  EXPECT_EQ(package.version.major, 1u);
  EXPECT_EQ(package.version.minor, 0u);
  EXPECT_EQ(package.version.patch, 0u);
  EXPECT_EQ(package.version.pre_release, "");
  EXPECT_EQ(package.version.build_metadata, "");
  EXPECT_EQ(package.authors, "Zelto");
  EXPECT_EQ(package.description, "Zelto desktop standalone \xE2\x80\x94 ambrel");
  EXPECT_EQ(package.package_name, "zelto_ambrel");
}

TEST(AppContext, GlobalScriptsHoldOnlyThePageApiWhereItLies) {
  shell::AppContext context = generate_app_context(embedded_page_assets());
  ASSERT_EQ(context.global_page_scripts.size(), 1u);
  const std::string_view script = shell::page_api_script();
  EXPECT_EQ(context.global_page_scripts[0].data(), script.data());  // referred to, not copied
  EXPECT_EQ(context.global_page_scripts[0].size(), script.size());
  ASSERT_TRUE(context.authority);
  EXPECT_EQ(context.authority->allowed.size(), 112u);
}

TEST(AppContext, BuiltOnItsOwnThreadIntoTheSharedSlot) {
  auto slot = std::make_shared<std::optional<shell::AppContext>>();
  std::thread builder(context_thread_main, embedded_page_assets(), slot);
  builder.join();
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->config.product_name, "Zelto-ambrel");
  ASSERT_TRUE((*slot)->assets.get);
  EXPECT_EQ((*slot)->assets.get("/index.html")->size(), 472u);
  EXPECT_EQ(run_context_builder(embedded_page_assets()).package.version.major, 1u);
}

}  // namespace
