// The sign-in context of one use and the words of its outcomes.
#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {

// Bundles what one sign-in use needs and reduces its failures to short words. A NetErrorKind is
// first turned into a SigninError, which signin_error_word then turns into text.
SigninContext signin_context(std::string dir) {
  return SigninContext{vault_names(), std::move(dir), std::chrono::seconds(3), signin_client()};
}

SigninError signin_error(SigninError::Kind kind) {
  return SigninError{kind, {}};
}

SigninError signin_error(NetErrorKind kind) {
  switch (kind) {
    case NetErrorKind::rejected:
      return SigninError{SigninError::Kind::refused, {}};
    case NetErrorKind::unavailable:
      return SigninError{SigninError::Kind::other, "unavailable"};
    case NetErrorKind::bad_reply:
      // Leaves the switch so that the final return also covers a value outside the enum.
      break;
  }
  return SigninError{SigninError::Kind::other, "bad-reply"};
}

std::string signin_error_word(const SigninError& error) {
  switch (error.kind) {
    case SigninError::Kind::busy:
      return "busy";
    case SigninError::Kind::refused:
      return "refused";
    case SigninError::Kind::no_vault:
      return "no-vault";
    case SigninError::Kind::other:
      break;
  }
  // For other, the word travels in text: NetErrorKind::unavailable ends up here as "unavailable".
  return error.text;
}

}  // namespace shared_signin
