#include "src/main/signin_switches.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "desktop-shell/shared-signin/src/url/url.h"

using namespace shared_signin;

namespace {

[[noreturn]] void finish(std::FILE* stream, const std::string& line, int status) {
  std::fputs((line + "\n").c_str(), stream);
  std::fflush(stream);
  std::exit(status);
}

// The sign-out with its own context, released before the line is printed and the process ends.
support::Result<bool, SigninError> sign_out() {
  SigninContext context = signin_context(signin_dir());
  return sign_out_everywhere(context);
}

}  // namespace

void run_signin_switches(const SwitchSet& switches) {
  if (switches.state) {
    auto loaded = load_shared_record(vault_names());
    bool signed_in = loaded && loaded->has_value();
    finish(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"), 0);
  }
  auto outcome = sign_out();
  if (!outcome)
    finish(stderr, "shared sign-in: sign-out failed (" + signin_error_word(outcome.error()) + ")",
           2);
  finish(stdout,
         std::string("shared sign-in: signed out (") + (*outcome ? "record removed" : "no record") +
             ")",
         0);
}
