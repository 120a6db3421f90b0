/*
 * Puts the app, the platform and the shared sign-in's stored state behind short calls for the
 * tests. The keyring and the sign-in directory are shared by the test process and the apps it
 * starts, so what store_record() or plant_fresh_lock() leaves there is what the next start_app()
 * meets, and the readers show what that app left behind. The platform has to be up before an app
 * that is to load the panel.
 */
#include "tests/e2e/signin_app/harness.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "build_settings.h"
#include "desktop-shell/shared-signin/src/url/url.h"

namespace signin_e2e {

std::string start_address() {
  return std::string("https://") + settings::kAppHost + kPanelNext;
}

std::unique_ptr<fixtures::FixtureServer> start_platform() {
  auto server = fixtures::FixtureServer::start();
  if (!server) {
    ADD_FAILURE() << server.error();
    // Callers use the result without a null check, so the whole test program ends here and not
    // just one test; start_app() does the same.
    std::abort();
  }
  auto platform = std::move(server).value();
  platform->page(settings::kAppHost, "/app/ambrel", fixtures::driver_page("Panel", "", "main"));
  return platform;
}

Reply raw_json(int status, std::string body) {
  Reply reply = fixtures::text_reply(std::move(body), status);
  // Set to JSON even for bodies like <html>, so the app meets bad text under a good content type.
  reply.content_type = "application/json";
  return reply;
}

std::unique_ptr<fixtures::AppProcess> start_app(
    const std::vector<std::pair<std::string, std::string>>& env,
    const std::vector<std::string>& args, const std::vector<std::string>& unset_env,
    std::optional<std::string> argv0) {
  fixtures::AppOptions options;
  options.exe = ZELTO_AMBREL_EXE;
  options.args = args;
  options.env = env;
  options.unset_env = unset_env;
  options.argv0 = std::move(argv0);
  auto app = fixtures::AppProcess::start(options);
  if (!app) {
    ADD_FAILURE() << app.error();
    std::abort();
  }
  return std::move(app).value();
}

std::vector<std::string> signin_lines(const fixtures::AppProcess& app) {
  const std::string prefix = "[zelto-signin] ";
  std::vector<std::string> lines;
  for (const std::string& line : app.stderr_lines())
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

void store_record(const std::string& user_id, const std::string& refresh_token) {
  auto record = shared_signin::make_shared_record(user_id, refresh_token);
  // A failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_TRUE(record);
  ASSERT_TRUE(shared_signin::vault_write(shared_signin::vault_names(),
                                         shared_signin::shared_record_json(*record)));
}

std::optional<shared_signin::SharedRecord> stored_record() {
  auto loaded = shared_signin::load_shared_record(shared_signin::vault_names());
  EXPECT_TRUE(loaded) << "the keyring failed";
  if (!loaded) return std::nullopt;
  // Two layers: a failed load is a store error, while a good load may still hold an empty
  // optional.
  return *loaded;
}

std::optional<std::string> stored_text() {
  // The store's own tool, so that the text is read as it is, not through the record reader.
  const auto names = shared_signin::vault_names();
  const std::string command =
      "secret-tool lookup service '" + names.service + "' username '" + names.user + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // The tool exits with an error when nothing matches, and that counts as no text.
  if (::pclose(pipe) != 0) return std::nullopt;
  return text;
}

std::string signin_directory() {
  return shared_signin::signin_dir();
}

int64_t stamp_now() {
  return shared_signin::read_signed_out_at(signin_directory());
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link also counts, and so does a directory.
  return lstat(path.c_str(), &st) == 0;
}

void plant_fresh_lock() {
  ASSERT_TRUE(shared_signin::make_dirs(signin_directory()));
  std::ofstream(signin_directory() + "/device.lock") << "1\n";
}

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!check()) {
    // Looked at only after a failed check, so check() runs at least once, even with a zero
    // timeout.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

nlohmann::json invoke(fixtures::FixtureServer& server, const std::string& driver,
                      const std::string& command, const nlohmann::json& args,
                      std::chrono::milliseconds timeout) {
  // dump() turns the command into a quoted JavaScript string and args into a literal. A rejected
  // promise is caught in the page and becomes error; a script that could not be run becomes
  // driver_error below.
  std::string code = "try { return {ok: await window.__SHELL__.core.invoke(" +
                     nlohmann::json(command).dump() + ", " + args.dump() +
                     ")}; } catch (e) { return {error: String(e)}; }";
  auto answer = server.run_js(driver, code, timeout);
  if (!answer) return nlohmann::json{{"driver_error", answer.error()}};
  return *answer;
}

}  // namespace signin_e2e
