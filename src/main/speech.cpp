/*
 * Speaks text for the page by running a command-line speech program as a child process. Speaking
 * and stopping look for the program afresh each time; only the availability answer is remembered,
 * so it stays the same until the process ends. New speech replaces the old: the running speech is
 * cancelled before the next child is started.
 */
#include "src/main/child_process.h"
#include "src/main/commands.h"
#include "src/main/speech_rules.h"
#include "src/main/unicode_text.h"

namespace {

// The availability cache: set once by tts_available, on the main thread only.
bool probed = false;
bool available = false;

constexpr const char* kEngine = "spd-say";

// which exits with 0 only when it finds the program; failing to start which also counts as not
// found.
bool find_speech_engine() {
  auto probe = start_child("which", {kEngine},
                           {ChildStream::kInherit, ChildStream::kNull, ChildStream::kNull});
  return probe.ok() && wait_child(*probe) == 0;
}

// Waits for the cancelling child to end, so that a late cancel cannot hit speech started
// afterwards.
void stop_speech() {
  if (auto stop = start_child(kEngine, {"-C"}, {})) wait_child(*stop);
}

}  // namespace

void tts_available(shell::CommandCall call) {
  if (!probed) {
    available = find_speech_engine();
    probed = true;
  }
  call.responder.resolve(available);
}

void tts_stop(shell::CommandCall call) {
  if (find_speech_engine()) stop_speech();
  call.responder.resolve(nullptr);
}

void tts_speak(shell::CommandCall call) {
  auto text = take(call, shell::arg_required_text(call, "text"));
  if (!text) return;
  auto lang = take(call, shell::arg_optional_text(call, "lang"));
  if (!lang) return;
  auto rate = take(call, shell::arg_optional_f32(call, "rate"));
  if (!rate) return;
  if (!find_speech_engine()) {
    call.responder.reject("no tts backend");
    return;
  }
  // The cut comes before the blank test, so a text whose kept part is only white space is not
  // spoken.
  const std::string_view spoken = cut_scalars(*text, kMaxSpokenScalars);
  // A blank text leaves speech already under way alone.
  if (trim_white_space(spoken).empty()) {
    call.responder.resolve(nullptr);
    return;
  }
  stop_speech();
  // A missing rate becomes 1.0, which speech_rate_option turns into 0. The call is answered once
  // the child has started, not when the speech ends.
  auto started = start_detached(kEngine, speak_arguments(rate->value_or(1.0f), *lang, spoken),
                                {ChildStream::kInherit, ChildStream::kNull, ChildStream::kNull});
  if (!started) {
    call.responder.reject(started.error());
    return;
  }
  call.responder.resolve(nullptr);
}
