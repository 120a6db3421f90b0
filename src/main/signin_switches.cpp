/*
 * Carries out a command-line sign-in switch and exits with a status a script can test. The state
 * query exits with 0 either way and tells its result only in the printed line. Sign-out exits with
 * 0 even when there was no record to remove, and with 2 when it failed.
 */
#include "src/main/signin_switches.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "desktop-shell/shared-signin/src/url/url.h"

using namespace shared_signin;

namespace {

void write_line(std::FILE* stream, const std::string& line) {
  std::fputs((line + "\n").c_str(), stream);
  std::fflush(stream);
}

}  // namespace

void run_signin_switches(const SwitchSet& switches) {
  if (switches.state) {
    auto loaded = load_shared_record(vault_names());
    // A record that cannot be loaded is reported as signed out, just like an absent one.
    bool signed_in = loaded && loaded->has_value();
    write_line(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
    std::exit(0);
  }
  int status = 0;
  {
    // The line goes out first; the context (with its client's thread) is released after it.
    SigninContext context = signin_context(signin_dir());
    auto outcome = sign_out_everywhere(context);
    if (!outcome) {
      write_line(stderr,
                 "shared sign-in: sign-out failed (" + signin_error_word(outcome.error()) + ")");
      status = 2;
    } else {
      write_line(stdout, std::string("shared sign-in: signed out (") +
                             (*outcome ? "record removed" : "no record") + ")");
    }
  }
  // std::exit does not destroy local objects, so the context's block has to close before this
  // call.
  std::exit(status);
}
