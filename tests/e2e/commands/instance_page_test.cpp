// New instances: the child is zelto-ambrel itself, started with the serialised address.
#include <fstream>
#include <thread>

#include "build_settings.h"
#include "tests/e2e/commands/commands_harness.h"

namespace commands_e2e {
namespace {

class Instances : public CommandsTest {};

// The command lines of pid's direct children, each as its argument list.
std::vector<std::vector<std::string>> child_command_lines(pid_t pid) {
  std::vector<std::vector<std::string>> out;
  for (pid_t child : child_pids(pid)) {
    std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(cmdline, arg, '\0')) args.push_back(arg);
    out.push_back(args);
  }
  return out;
}

TEST_F(Instances, ChildGetsTheSerialisedAddressAndOpensIt) {
  start_app(panel_url("/app/ambrel?driver=main"));
  std::string upper = app_host();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string typed = "  https://" + upper + ":443/app/ambrel?driver=second-instance  ";
  const std::string serialised = panel_url("/app/ambrel?driver=second-instance");
  const Outcome started = invoke("main", "zelto_open_app_window", {{"url", typed}});
  ASSERT_TRUE(started.ok) << started.error();
  EXPECT_EQ(started.value, nullptr);
  // The new process loads the address in its own main window.
  auto second = server_->wait_for_driver("second-instance", 30s);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second->href, serialised);
  bool seen = false;
  for (const auto& args : child_command_lines(app_->pid())) {
    if (args.size() == 2 && args[1] == serialised) {
      seen = true;
      EXPECT_EQ(args[0], ZELTO_AMBREL_EXE);
    }
  }
  EXPECT_TRUE(seen);
  // The new instance's main window is the own page there.
  EXPECT_TRUE(invoke("second-instance", "zelto_app_ready").ok);
}

TEST_F(Instances, AddressRulesAndRefusals) {
  start_app(panel_url("/app/ambrel?driver=main"));
  // Host alone: the argument ends in "/". Another port is kept, as start-up keeps it.
  const std::pair<std::string, std::string> accepted[] = {
      {"https://" + app_host(), "https://" + app_host() + "/"},
      {"https://" + app_host() + ":8443/x", "https://" + app_host() + ":8443/x"},
  };
  for (const auto& [address, argument] : accepted) {
    const Outcome started = invoke("main", "zelto_open_app_window", {{"url", address}});
    EXPECT_TRUE(started.ok) << address << ": " << started.error();
  }
  const std::string domain = settings::kPlatformDomain;
  const std::pair<std::string, std::string> refused[] = {
      {"/app/ambrel", "bad address"},
      {"no address at all", "bad address"},
      {"http://" + app_host() + "/app/ambrel", "foreign host refused"},
      {"https://foreign.example/", "foreign host refused"},
      {"https://sub." + domain + "/", "foreign host refused"},
      {"https://" + domain + "/", "foreign host refused"},
  };
  for (const auto& [address, text] : refused) {
    EXPECT_EQ(invoke("main", "zelto_open_app_window", {{"url", address}}).error(), text) << address;
  }
  for (const auto& [address, argument] : accepted) {
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
      for (const auto& args : child_command_lines(app_->pid())) {
        seen |= args.size() == 2 && args[1] == argument;
      }
      if (!seen) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(seen) << argument;
  }
  // Only the accepted addresses started anything, one instance each.
  std::size_t instances = 0;
  for (const auto& args : child_command_lines(app_->pid())) {
    instances += !args.empty() && args[0] == ZELTO_AMBREL_EXE;
  }
  EXPECT_EQ(instances, std::size(accepted));
}

}  // namespace
}  // namespace commands_e2e
