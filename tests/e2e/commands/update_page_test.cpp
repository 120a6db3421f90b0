// The update download: begin, chunks with progress events, install through xdg-open, exit.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "build_settings.h"
#include "tests/e2e/commands/commands_harness.h"

namespace fs = std::filesystem;

namespace commands_e2e {
namespace {

class Update : public CommandsTest {
 protected:
  fs::path folder() const { return fs::path(std::getenv("TMPDIR")) / "zelto-update"; }

  void listen_for_progress(const std::string& label) {
    js(label,
       "await window.__SHELL__.event.listen('zelto://update-progress', "
       "(e) => { window.__driver.push('progress', e.payload); "
       "window.__driver.push('progress_text', JSON.stringify(e.payload)); }); return null;");
  }
};

TEST_F(Update, ChunksReportProgressAndInstallLaunchesTheDebThenExits) {
  start_app(panel_url("/app/ambrel?driver=main"));
  listen_for_progress("main");
  const Outcome begun = invoke("main", "zelto_update_begin",
                               {{"filename", "../x/zelto_2.0_amd64.deb"}, {"total", 3}});
  ASSERT_TRUE(begun.ok) << begun.error();
  const fs::path file = folder() / "zelto_2.0_amd64.deb";
  EXPECT_EQ(begun.value, file.string());
  struct stat info;
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  for (int i = 1; i <= 3; ++i) {
    const Outcome chunk = invoke("main", "zelto_update_chunk", {{"data", "YQ=="}});
    ASSERT_TRUE(chunk.ok) << chunk.error();
    EXPECT_EQ(chunk.value, i);
  }
  auto progress = server_->wait_for_pushes("progress", 3);
  ASSERT_TRUE(progress.ok()) << progress.error();
  const int percents[] = {33, 67, 100};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((*progress)[i].value,
              (nlohmann::json{{"received", i + 1}, {"total", 3}, {"percent", percents[i]}}));
  }
  // Members in the order received, total, percent, as the page reads them.
  auto texts = server_->wait_for_pushes("progress_text", 3);
  ASSERT_TRUE(texts.ok()) << texts.error();
  EXPECT_EQ((*texts)[0].value, "{\"received\":1,\"total\":3,\"percent\":33}");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "aaa");

  // The exit comes 0.9 s after the answer left the app: no earlier than 0.9 s after the
  // call was sent, and soon after the answer reached the test.
  const auto sent = std::chrono::steady_clock::now();
  const Outcome installed = invoke("main", "zelto_update_install");
  const auto answered = std::chrono::steady_clock::now();
  ASSERT_TRUE(installed.ok) << installed.error();
  EXPECT_EQ(installed.value, file.string());
  auto opened = fixtures::wait_for_recorded(*fixtures::sandbox_var("ZELTO_XDG_LOG"), 1);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(*opened, (std::vector<fixtures::ArgList>{{file.string()}}));
  const auto status = app_->wait_for_exit(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << fixtures::describe(*status);
  const auto exited = std::chrono::steady_clock::now();
  EXPECT_GE(exited - sent, 850ms);
  EXPECT_LE(exited - answered, 3s);
}

TEST_F(Update, AppImageIsMadeExecutableAndRunWithoutArguments) {
  start_app(panel_url("/app/ambrel?driver=main"));
  const fs::path marker = fs::path(std::getenv("TMPDIR")) / "appimage-ran";
  const std::string script = "#!/bin/sh\necho \"args:$#\" > '" + marker.string() + "'\n";
  const std::string encoded =
      js("main", "return btoa(" + nlohmann::json(script).dump() + ");").get<std::string>();
  ASSERT_TRUE(invoke("main", "zelto_update_begin",
                     {{"filename", "Zelto-2.0-x86_64.AppImage"}, {"total", script.size()}})
                  .ok);
  ASSERT_EQ(invoke("main", "zelto_update_chunk", {{"data", encoded}}).value, script.size());
  const Outcome installed = invoke("main", "zelto_update_install");
  ASSERT_TRUE(installed.ok) << installed.error();
  struct stat info;
  ASSERT_EQ(::stat(installed.value.get<std::string>().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  const auto status = app_->wait_for_exit(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited && status->code == 0) << fixtures::describe(*status);
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "args:0");
  EXPECT_TRUE(fixtures::xdg_open_calls()->empty());
}

TEST_F(Update, UnknownTotalAndTheErrorTexts) {
  start_app(panel_url("/app/ambrel?driver=main"));
  listen_for_progress("main");
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "YQ=="}}).error(),
            "no download in progress");
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "Y_Q="}}).error(), "bad base64");
  EXPECT_EQ(invoke("main", "zelto_update_install").error(), "no download in progress");
  EXPECT_EQ(invoke("main", "zelto_update_begin", {{"filename", "...."}}).error(),
            "bad installer name");
  EXPECT_EQ(invoke("main", "zelto_update_begin", {{"filename", "zelto.tar.gz"}}).error(),
            "unsupported installer kind");
  // A page's 1.0 arrives as 1, so the mismatches it can send are fractions and negatives.
  for (const nlohmann::json& total :
       {nlohmann::json(2.5), nlohmann::json(-1), nlohmann::json("3")}) {
    const std::string error =
        invoke("main", "zelto_update_begin", {{"filename", "z.deb"}, {"total", total}}).error();
    EXPECT_EQ(error.rfind("invalid args `total` for command `zelto_update_begin`: ", 0), 0u)
        << error;
  }
  ASSERT_TRUE(invoke("main", "zelto_update_begin", {{"filename", "z.deb"}, {"total", nullptr}}).ok);
  EXPECT_EQ(invoke("main", "zelto_update_install").error(), "incomplete download");
  // "hello" in pieces: blanks skipped, "=" ends, missing padding is fine.
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "aGVs bG8=ignored"}}).value, 5);
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "aGVsbG8"}}).value, 10);
  auto progress = server_->wait_for_pushes("progress", 2);
  ASSERT_TRUE(progress.ok()) << progress.error();
  EXPECT_EQ((*progress)[1].value,
            (nlohmann::json{{"received", 10}, {"total", 0}, {"percent", -1}}));

  // Someone else changes the file: the size no longer matches what was received.
  std::ofstream(folder() / "z.deb", std::ios::app) << "x";
  EXPECT_EQ(invoke("main", "zelto_update_install").error(), "incomplete download");

  ASSERT_TRUE(invoke("main", "zelto_update_begin", {{"filename", "z.deb"}, {"total", 10}}).ok);
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "AAAAAAAAAAA="}}).value, 8);
  EXPECT_EQ(invoke("main", "zelto_update_install").error(), "size mismatch");
  // A begin of another name abandons that download: the count starts again in the new
  // file and the old one stays as it was.
  ASSERT_TRUE(invoke("main", "zelto_update_begin", {{"filename", "y.deb"}}).ok);
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "YQ=="}}).value, 1);
  EXPECT_EQ(fs::file_size(folder() / "y.deb"), 1u);
  EXPECT_EQ(fs::file_size(folder() / "z.deb"), 8u);
  EXPECT_TRUE(fixtures::xdg_open_calls()->empty());
  EXPECT_TRUE(app_->running());
}

TEST_F(Update, StartFailureIsAnsweredAndTheAppStays) {
  start_app(panel_url("/app/ambrel?driver=main"));
  ASSERT_TRUE(invoke("main", "zelto_update_begin", {{"filename", "Setup.EXE"}, {"total", 2}}).ok);
  ASSERT_TRUE(invoke("main", "zelto_update_chunk", {{"data", "TVo="}}).ok);
  const std::string error = invoke("main", "zelto_update_install").error();
  EXPECT_EQ(error.rfind("Failed to start installer: ", 0), 0u) << error;
  EXPECT_NE(error.find(" (os error "), std::string::npos) << error;
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(app_->running());
  EXPECT_TRUE(invoke("main", "zelto_app_ready").ok);
}

TEST_F(Update, FolderMustBeOwnRealDirectory) {
  // A link planted where the folder goes: refused, nothing written through it.
  const fs::path elsewhere = fs::path(std::getenv("TMPDIR")) / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, folder());
  start_app(panel_url("/app/ambrel?driver=main"));
  EXPECT_EQ(invoke("main", "zelto_update_begin", {{"filename", "z.deb"}}).error(),
            "Permission denied (os error 13)");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(invoke("main", "zelto_update_chunk", {{"data", "YQ=="}}).error(),
            "no download in progress");

  // An own folder that is too wide is narrowed.
  fs::remove(folder());
  fs::create_directory(folder());
  ::chmod(folder().c_str(), 0777);
  ASSERT_TRUE(invoke("main", "zelto_update_begin", {{"filename", "z.deb"}}).ok);
  struct stat info;
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Update, OnlyTheOwnPageMayUpdate) {
  start_app(panel_url("/app/ambrel?driver=main"));
  ASSERT_TRUE(invoke("main", "zelto_open_window",
                     {{"url", panel_url("/app/ambrel?driver=battle")}, {"label", "zelto-battle-u"}})
                  .ok);
  ASSERT_TRUE(server_->wait_for_driver("battle", 20s).ok());
  const std::string refusal = "update: not the application's own page";
  EXPECT_EQ(invoke("battle", "zelto_update_begin", {{"filename", "z.deb"}}).error(), refusal);
  EXPECT_EQ(invoke("battle", "zelto_update_chunk", {{"data", "YQ=="}}).error(), refusal);
  EXPECT_EQ(invoke("battle", "zelto_update_install").error(), refusal);
  // Arguments are read before the check.
  EXPECT_EQ(invoke("battle", "zelto_update_begin").error(),
            "invalid args `filename` for command `zelto_update_begin`: command "
            "zelto_update_begin missing required key filename");
  EXPECT_FALSE(fs::exists(folder() / "z.deb"));
  // A sub-domain page in the main window is refused too.
  navigate("main", "https://sub." + std::string(settings::kPlatformDomain) + "/p?driver=sub",
           "sub");
  EXPECT_EQ(invoke("sub", "zelto_update_begin", {{"filename", "z.deb"}}).error(), refusal);
  EXPECT_FALSE(fs::exists(folder() / "z.deb"));
}

}  // namespace
}  // namespace commands_e2e
