// The one-shot answer path shared by every copy of a call's responder.
#include <atomic>

#include "framework/command.h"

namespace shell {

struct Responder::State {
  std::atomic<bool> done{false};
  Sink sink;
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

bool Responder::respond(CommandReply reply) const {
  if (!state_ || state_->done.exchange(true)) return false;
  // Only the winner gets here, so the sink is touched by one thread alone.
  Sink sink = std::move(state_->sink);
  state_->sink = nullptr;
  if (sink) sink(std::move(reply));
  return true;
}

bool Responder::answered() const {
  return state_ && state_->done.load();
}

}  // namespace shell
