// The router against the framework's own call type, with recording stand-ins for `which`
// and `spd-say` on PATH.
#include "src/main/router.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What came back through the responder, and on which thread.
struct Answer {
  std::mutex lock;
  std::condition_variable changed;
  bool answered = false;
  shell::CommandReply reply;
  std::thread::id thread;

  // The condition is tested before sleeping and after each wakeup, so an answer that came before
  // the call is not missed. After ten seconds without one it returns false, so the test fails
  // instead of hanging.
  bool wait() {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(10), [&] { return answered; });
  }
};

shell::CommandCall make_call(std::string name, nlohmann::json payload,
                             const std::shared_ptr<Answer>& answer) {
  shell::CommandCall call;
  call.name = std::move(name);
  call.payload.data = std::move(payload);
  // The responder shares ownership of the answer, so a reply that arrives after the test has given
  // up waiting still has a valid place to go.
  call.responder = shell::Responder([answer](shell::CommandReply reply) {
    std::lock_guard<std::mutex> hold(answer->lock);
    answer->answered = true;
    answer->reply = std::move(reply);
    // Taken inside the callback, so it names the thread that answers and not the one that made the
    // call.
    answer->thread = std::this_thread::get_id();
    answer->changed.notify_all();
  });
  return call;
}

// Routes one call and returns its answer (inline commands answer before the router returns).
shell::CommandReply route(const std::string& name, nlohmann::json payload) {
  // The answer is read without waiting or locking, which is right only for commands that reply on
  // this thread. A command that replies from another thread needs Answer::wait.
  auto answer = std::make_shared<Answer>();
  EXPECT_TRUE(app_invoke_handler(make_call(name, std::move(payload), answer))) << name;
  EXPECT_TRUE(answer->answered) << name;
  return answer->reply;
}

std::string invalid(const std::string& key, const std::string& command, const std::string& why) {
  return "invalid args `" + key + "` for command `" + command + "`: " + why;
}

// A scratch bin directory first on PATH, with stand-ins that record their argument lists.
class Speech : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zelto-router-test-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    // Only the scratch bin and the system's own which and shell.
    setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    write_recorder("which", "exec /usr/bin/which \"$@\"");
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(root_);
  }

  void write_recorder(const std::string& name, const std::string& tail = "exit 0") {
    const fs::path file = root_ / "bin" / name;
    // The script appends each argument followed by the byte \037, then a newline to end the run.
    // Because a separator follows every argument, empty ones and ones with spaces can be read back
    // by runs(). A newline inside an argument would look like a new run.
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '"
                        << (root_ / (name + ".log")).string() << "'\necho >> '"
                        << (root_ / (name + ".log")).string() << "'\n"
                        << tail << "\n";
    ::chmod(file.c_str(), 0755);
  }

  // One entry per run, each the argument list.
  std::vector<std::vector<std::string>> runs(const std::string& name) {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(root_ / (name + ".log"));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> args;
      std::string arg;
      std::istringstream fields(line);
      while (std::getline(fields, arg, '\037')) args.push_back(arg);
      out.push_back(args);
    }
    return out;
  }

  // The speaking spd-say is not waited for: poll until it has written COUNT runs.
  std::vector<std::vector<std::string>> spd_runs(std::size_t count) {
    // Gives up after 500 rounds of 10 ms, about five seconds, and returns whatever is there, so
    // callers still have to check the count.
    for (int i = 0; i < 500 && runs("spd-say").size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return runs("spd-say");
  }

  fs::path root_;
  std::string old_path_;
};

using Runs = std::vector<std::vector<std::string>>;

TEST(Router, NamesMatchExactlyOrAreReleasedUnanswered) {
  // Near misses of real names: other case, added spaces or newline, a missing or wrong letter, and
  // a plugin command.
  const char* refused[] = {"TTS_STOP",
                           "tts_stop ",
                           "tts_sto",
                           " tts_stop",
                           "tiko_devtools",
                           "tiko_private_window",
                           "tiko_set_options",
                           "",
                           "zelto_gate_opem",
                           "tts_speak\n",
                           "plugin:event|listen",
                           "zelto_signin_forget_her"};
  for (const char* name : refused) {
    auto answer = std::make_shared<Answer>();
    EXPECT_FALSE(app_invoke_handler(make_call(name, nlohmann::json::object(), answer))) << name;
    // The false return must come with an unused responder; a reply as well would give the caller
    // two outcomes for one call.
    EXPECT_FALSE(answer->answered) << name;
  }
}

TEST(Router, ArgumentErrorsComeInReadingOrder) {
  const nlohmann::json obj = nlohmann::json::object();
  const std::string bytes_detail =
      "command tts_speak expected a value for key text but the IPC call used a bytes payload";
  struct Case {
    nlohmann::json payload;
    std::string error;
  };
  // `text` is read before `lang`: the second row has both wrong and must name `text`. The third
  // has a good `text`, so the error moves on to `lang`.
  const Case cases[] = {
      {obj, invalid("text", "tts_speak", "command tts_speak missing required key text")},
      {{{"text", 5}, {"lang", 5}},
       invalid("text", "tts_speak",
               "invalid type: found a non-negative integer, expected a string")},
      {{{"text", "hi"}, {"lang", 5}},
       invalid("lang", "tts_speak",
               "invalid type: found a non-negative integer, expected a string")},
      {{{"text", "hi"}, {"rate", "fast"}},
       invalid("rate", "tts_speak", "invalid type: found a string, expected f32")},
  };
  for (const Case& c : cases) {
    const shell::CommandReply reply = route("tts_speak", c.payload);
    EXPECT_FALSE(reply.ok);
    // The mismatch wording is the framework's; the key and the command are ours.
    const std::string got = reply.value.get<std::string>();
    // Both strings are cut after the first ": ", which leaves the part naming the key and the
    // command. The whole message is compared only for the missing key.
    EXPECT_EQ(got.substr(0, got.find(": ") + 2), c.error.substr(0, c.error.find(": ") + 2));
    if (c.error.find("missing") != std::string::npos) {
      EXPECT_EQ(got, c.error);
    }
  }
}

TEST(Router, BytesPayloadFailsOnlyCommandsThatReadArguments) {
  auto call_with_bytes = [](const std::string& name) {
    auto answer = std::make_shared<Answer>();
    auto call = make_call(name, nlohmann::json::object(), answer);
    // Replaces the JSON object with raw bytes. route() accepts JSON only, hence the separate
    // helper.
    call.payload.data = std::vector<uint8_t>{1, 2, 3};
    EXPECT_TRUE(app_invoke_handler(std::move(call)));
    EXPECT_TRUE(answer->answered);
    return answer->reply;
  };
  const shell::CommandReply speak = call_with_bytes("tts_speak");
  EXPECT_FALSE(speak.ok);
  EXPECT_EQ(speak.value, invalid("text", "tts_speak",
                                 "command tts_speak expected a value for key text but the IPC "
                                 "call used a bytes payload"));
  // tts_stop reads no arguments, so the kind of payload makes no difference to it.
  EXPECT_TRUE(call_with_bytes("tts_stop").ok);
}

TEST(Router, TaskCommandAnswersFromAnotherThreadAfterReturning) {
  auto answer = std::make_shared<Answer>();
  ASSERT_TRUE(app_invoke_handler(make_call("zelto_open_window", nlohmann::json::object(), answer)));
  // The wait must succeed before the fields below are read. Taking the lock in it also makes the
  // other thread's writes visible here.
  ASSERT_TRUE(answer->wait());
  EXPECT_NE(answer->thread, std::this_thread::get_id());
  EXPECT_FALSE(answer->reply.ok);
  // Leaving out the url ends the command at its arguments. The error still arrives through the
  // responder on the other thread, while the router itself has already returned true.
  EXPECT_EQ(answer->reply.value, invalid("url", "zelto_open_window",
                                         "command zelto_open_window missing required key url"));
}

TEST_F(Speech, EmptyPayloadRunsNoProbe) {
  route("tts_speak", nlohmann::json::object());
  // The missing text is reported before the router looks for a speech program, so `which` has left
  // no log.
  EXPECT_TRUE(runs("which").empty());
}

// The process-wide cache: this is the only test that calls tts_available.
TEST_F(Speech, AvailabilityIsProbedOnceAndRemembered) {
  // Nothing named spd-say is in the scratch directory yet. /usr/bin and /bin stay on PATH, so the
  // expected false also needs the system to have none there.
  EXPECT_EQ(route("tts_available", nlohmann::json::object()).value, false);
  EXPECT_EQ(route("tts_speak", {{"text", "hi"}}).value, "no tts backend");
  // The probe comes before the blank test.
  EXPECT_EQ(route("tts_speak", {{"text", "  "}}).value, "no tts backend");
  // Stopping without a speech program is not an error; it answers null.
  EXPECT_EQ(route("tts_stop", nlohmann::json::object()).value, nullptr);
  // One probe each for tts_available, the two tts_speak calls and tts_stop. Speaking and stopping
  // look again on every call; only tts_available remembers its answer.
  EXPECT_EQ(runs("which").size(), 4u);

  write_recorder("spd-say");
  // The program exists from here on, yet the remembered false stays. The calls to stop and speak
  // below do find it, because they do not use that answer.
  EXPECT_EQ(route("tts_available", nlohmann::json::object()).value, false);
  EXPECT_EQ(runs("which").size(), 4u);  // the cached answer ran nothing
  auto answer = std::make_shared<Answer>();
  auto bytes_call = make_call("tts_available", nlohmann::json::object(), answer);
  bytes_call.payload.data = std::vector<uint8_t>{1, 2, 3};
  ASSERT_TRUE(app_invoke_handler(std::move(bytes_call)));
  EXPECT_EQ(answer->reply.value, false);
  EXPECT_EQ(route("tts_stop", nlohmann::json::object()).value, nullptr);
  // Read without polling, so the stop run must have finished by the time tts_stop answers.
  EXPECT_EQ(runs("spd-say"), (Runs{{"-C"}}));
  EXPECT_EQ(route("tts_speak", {{"text", "hi"}}).value, nullptr);
  // The first "-C" is from tts_stop above. Speaking adds two runs, a stop of its own and then the
  // text, which makes three.
  EXPECT_EQ(spd_runs(3), (Runs{{"-C"}, {"-C"}, {"-r", "0", "--", "hi"}}));
}

TEST_F(Speech, SpeakStopsThenSpeaksTheCutText) {
  write_recorder("spd-say");
  // 500 characters in all, so the cut at 400 leaves "-n " and 397 letters. The leading "-n" would
  // look like an option if "--" did not come first.
  const std::string long_text = "-n " + std::string(497, 'x');
  struct Case {
    nlohmann::json payload;
    std::vector<std::string> spoken;
  };
  // Null counts as absent for both rate and lang, while an empty lang still sends "-l" with an
  // empty value. A whole number is accepted as a rate: 0 gives -90.
  const Case cases[] = {
      {{{"text", "salam"}, {"rate", 1.995}, {"lang", "fa-IR"}},
       {"-r", "100", "-l", "fa", "--", "salam"}},
      {{{"text", "x"}, {"rate", nullptr}, {"lang", nullptr}}, {"-r", "0", "--", "x"}},
      {{{"text", "x"}, {"rate", 0}, {"lang", ""}}, {"-r", "-90", "-l", "", "--", "x"}},
      {{{"text", "x"}, {"rate", 1.005}, {"lang", "zh-Hant-TW"}},
       {"-r", "0", "-l", "zh", "--", "x"}},
      {{{"text", long_text}}, {"-r", "0", "--", long_text.substr(0, 400)}},
  };
  std::size_t expected_runs = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(route("tts_speak", c.payload).value, nullptr);
    // Each call logs two runs, a stop and then the speech. Waiting for both before the next call
    // keeps the pairs from mixing in the log.
    expected_runs += 2;
    const Runs seen = spd_runs(expected_runs);
    ASSERT_EQ(seen.size(), expected_runs);
    EXPECT_EQ(seen[expected_runs - 2], std::vector<std::string>{"-C"});
    EXPECT_EQ(seen[expected_runs - 1], c.spoken);
  }
}

TEST_F(Speech, BlankTextRunsNothingAndNulFailsAfterTheStop) {
  write_recorder("spd-say");
  // Blank text succeeds without running even the stop, so speech already under way is left alone.
  EXPECT_EQ(route("tts_speak", {{"text", " \n\t "}}).value, nullptr);
  // The cut comes first: what is left of it is blank, though the text goes on.
  EXPECT_EQ(route("tts_speak", {{"text", std::string(400, ' ') + "a"}}).value, nullptr);
  EXPECT_TRUE(runs("spd-say").empty());
  // The stop has already run when the NUL makes the speaking program fail to start, so the call
  // reports an error although it did silence earlier speech.
  const shell::CommandReply nul = route("tts_speak", {{"text", std::string("a\0b", 3)}});
  EXPECT_FALSE(nul.ok);
  EXPECT_EQ(nul.value, "Invalid argument (os error 22)");
  const shell::CommandReply nul_lang =
      route("tts_speak", {{"text", "ok"}, {"lang", std::string("f\0a", 3)}});
  EXPECT_EQ(nul_lang.value, "Invalid argument (os error 22)");
  // The two runs are the stops of the two NUL calls. Nothing was spoken, and the blank calls added
  // nothing.
  EXPECT_EQ(runs("spd-say"), (Runs{{"-C"}, {"-C"}}));
}

}  // namespace
