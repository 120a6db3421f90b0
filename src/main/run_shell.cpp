/*
 * Takes the process from its arguments to the main loop. Sign-in switches are handled first and
 * end the process. Otherwise the environment defaults, start address and title are settled, the
 * application context is built on a thread of its own, and the framework receives the context
 * together with the invoke handler and the setup hook. A failure to build the application is
 * printed and exits with status 1.
 */
#include "src/main/run_shell.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "framework/app.h"
#include "manifest/app_context.h"
#include "src/main/router.h"
#include "src/main/setup_shell.h"
#include "src/main/signin_switches.h"
#include "src/main/startup_rules.h"

namespace {

constexpr size_t kContextStackBytes = 8388608;

// Lives on the stack of create_app_context, which must therefore join the thread before it
// returns.
struct ContextJob {
  shell::PageAssets assets;
  std::shared_ptr<std::optional<shell::AppContext>> result;
};

void* context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  context_thread_main(std::move(job->assets), job->result);
  return nullptr;
}

}  // namespace

std::vector<std::string> process_arguments() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(cmdline)),
                        std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  // Each argument ends with a zero byte: "app\0\0x\0" gives "app", "" and "x". Empty arguments are
  // kept, and the last terminator adds no extra one.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return args;
}

shell::AppContext create_app_context(shell::PageAssets assets) {
  ContextJob job{std::move(assets), std::make_shared<std::optional<shell::AppContext>>()};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  // The pthread calls return their error number instead of setting errno, so rc carries the first
  // failure down to the message.
  if (rc == 0) rc = pthread_create(&thread, &attr, context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(1);
  }
  // The slot may be read only after this join, which also makes the thread's writes visible here.
  pthread_join(thread, nullptr);
  // The builder fills the slot or ends the process itself.
  if (!*job.result) std::abort();
  return std::move(**job.result);
}

void run_shell() {
  const std::vector<std::string> args = process_arguments();
  const SwitchSet switches = scan_switches(args);
  // Must stay ahead of the steps below, so that a switch run never opens a window.
  if (switches.state || switches.signout) run_signin_switches(switches);

  apply_webkit_env_defaults();
  const std::string start_address = choose_start_address(args);
  std::string title = window_title();

  shell::AppBuilder builder;
  builder.invoke_handler = app_invoke_handler;
  // The setup hook runs later, from the main loop, so it owns its title and address instead of
  // referring to locals.
  builder.setup = [title = std::move(title), start_address](const shell::ShellApp& app) {
    return setup_shell(app, title, start_address);
  };

  shell::AppContext context = create_app_context(embedded_page_assets());

  auto app = shell::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while running zelto desktop shell: %s\n", app.error().c_str());
    std::exit(1);
  }
  shell::run_app(*app);
}
