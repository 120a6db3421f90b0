/*
 * Assembles the context the shell framework starts from: fixed product settings, package identity,
 * icons, the command authority and the page files handed in by the caller. Control runs from
 * context_thread_main through run_context_builder to generate_app_context, and the finished value
 * lands in a slot shared with whoever holds the pointer. A version or permission table that cannot
 * be used ends the process, so no partial context is handed on.
 */
#include "manifest/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/page_api.h"
#include "manifest/manifest.h"

namespace manifest {
extern const uint8_t kDefaultWindowIcon[4096];
}

namespace {

constexpr const char* kProductName = "Zelto-ambrel";
constexpr const char* kVersion = "1.0.0";

shell::AppConfig app_config() {
  shell::AppConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = "io.zelto.desktop.ambrel";
  config.with_global_page_api = true;
  config.app_id_from_identifier = false;  // every process is an instance of its own
  config.freeze_prototype = false;
  config.icon_files = {"desktop-icons/32x32.png", "desktop-icons/128x128.png",
                       "desktop-icons/128x128@2x.png", "desktop-icons/icon.png",
                       "desktop-icons/icon.ico"};
  return config;
}

shell::PackageIdentity package_identity() {
  shell::PackageIdentity package;
  package.name = kProductName;
  auto version = semver::parse_version(kVersion);
  if (!version) {
    std::fprintf(stderr, "embedded configuration: version \"%s\" does not parse\n", kVersion);
    std::abort();
  }
  package.version = std::move(*version);
  package.authors = "Zelto";
  package.description = "Zelto desktop standalone \u2014 ambrel";
  package.package_name = "zelto_ambrel";
  return package;
}

}  // namespace

shell::AppContext generate_app_context(shell::PageAssets assets) {
  shell::AppContext context;
  context.config = app_config();
  context.package = package_identity();
  context.app_icon = std::nullopt;
  // The icon is 32 by 32 pixels at four bytes each, which gives the 4096 bytes declared above.
  context.default_window_icon = {manifest::kDefaultWindowIcon, 32, 32};
  context.authority = manifest::build_command_authority();
  context.assets = std::move(assets);
  context.global_page_scripts = {shell::page_api_script()};
  return context;
}

shell::AppContext run_context_builder(shell::PageAssets assets) {
  return generate_app_context(std::move(assets));
}

void context_thread_main(shell::PageAssets assets,
                         std::shared_ptr<std::optional<shell::AppContext>> result) {
  // The slot has no lock and stays empty until the build is done, so another thread must join this
  // one before reading it.
  result->emplace(run_context_builder(std::move(assets)));
}
