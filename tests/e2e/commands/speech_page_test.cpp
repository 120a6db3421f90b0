// Speech commands seen through the spd-say recorder.
#include <fstream>

#include "tests/e2e/commands/commands_harness.h"

namespace commands_e2e {
namespace {

using fixtures::ArgList;

class Speech : public CommandsTest {
 protected:
  // Waits for the recorder's log to reach at_least calls. The log grows over the whole test, so
  // callers pass a running total, not the number of new calls. A failed wait marks the test failed
  // and yields an empty list, so check the size before indexing.
  std::vector<ArgList> spd_calls(std::size_t at_least) {
    auto calls = fixtures::wait_for_recorded(*fixtures::sandbox_var("ZELTO_SPD_LOG"), at_least);
    EXPECT_TRUE(calls.ok()) << (calls.ok() ? "" : calls.error());
    return calls.ok() ? *calls : std::vector<ArgList>{};
  }
};

// Children of the app that are zombies.
int zombie_children(pid_t pid) {
  int zombies = 0;
  for (pid_t child : child_pids(pid)) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end. In "42 (spd-say) Z 1" the last ')' is at 11 and the state letter at 13. A
    // child that has gone gives an empty line and isn't counted.
    const auto close = line.rfind(')');
    zombies += close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  }
  return zombies;
}

TEST_F(Speech, SpeakStopsThenSpeaksWithTheGivenArguments) {
  start_app(panel_url("/app/ambrel?driver=main"));
  const std::string long_text(500, 'k');
  std::string astral;  // 401 characters outside the BMP: the cut counts characters
  for (int i = 0; i < 401; ++i) astral += "\xf0\x9f\x98\x80";
  struct Case {
    nlohmann::json args;
    ArgList spoken;
  };
  // The expected -r values fit (rate - 1) * 100, rounded and held within -90 to 100: 1.125 gives
  // 12.5 and so 13, while 1.005 is stored slightly below its decimal value, gives just under 0.5
  // and so 0. A null rate or lang acts like a missing one, but an empty lang still produces -l.
  // The "--" keeps text that starts with dashes from being read as options. Each astral character
  // takes four bytes, hence 400 * 4.
  const Case cases[] = {
      {{{"text", "salam"}}, {"-r", "0", "--", "salam"}},
      {{{"text", "a"}, {"rate", 1.0}}, {"-r", "0", "--", "a"}},
      {{{"text", "a"}, {"rate", 0.5}}, {"-r", "-50", "--", "a"}},
      {{{"text", "a"}, {"rate", 1.995}}, {"-r", "100", "--", "a"}},
      {{{"text", "a"}, {"rate", 0}}, {"-r", "-90", "--", "a"}},
      {{{"text", "a"}, {"rate", 3}}, {"-r", "100", "--", "a"}},
      {{{"text", "a"}, {"rate", 1.125}}, {"-r", "13", "--", "a"}},
      {{{"text", "a"}, {"rate", 1.005}}, {"-r", "0", "--", "a"}},
      {{{"text", "a"}, {"rate", nullptr}, {"lang", nullptr}}, {"-r", "0", "--", "a"}},
      {{{"text", "a"}, {"lang", "fa-IR"}}, {"-r", "0", "-l", "fa", "--", "a"}},
      {{{"text", "a"}, {"lang", "en_US"}}, {"-r", "0", "-l", "en", "--", "a"}},
      {{{"text", "a"}, {"lang", "zh-Hant-TW"}}, {"-r", "0", "-l", "zh", "--", "a"}},
      {{{"text", "a"}, {"lang", "de"}}, {"-r", "0", "-l", "de", "--", "a"}},
      {{{"text", "a"}, {"lang", ""}}, {"-r", "0", "-l", "", "--", "a"}},
      {{{"text", "--help -r 9"}}, {"-r", "0", "--", "--help -r 9"}},
      {{{"text", long_text}}, {"-r", "0", "--", long_text.substr(0, 400)}},
      {{{"text", astral}}, {"-r", "0", "--", astral.substr(0, 400 * 4)}},
  };
  std::size_t seen = 0;
  for (const Case& c : cases) {
    const Outcome outcome = invoke("main", "tts_speak", c.args);
    ASSERT_TRUE(outcome.ok) << c.args.dump() << ": " << outcome.error();
    EXPECT_EQ(outcome.value, nullptr);
    // Each speak records two calls, first the stop (-C) and then the speech, so after the second
    // case seen is 4 and its calls sit at 2 and 3.
    seen += 2;
    const std::vector<ArgList> calls = spd_calls(seen);
    ASSERT_EQ(calls.size(), seen) << c.args.dump();
    EXPECT_EQ(calls[seen - 2], ArgList{"-C"});
    EXPECT_EQ(calls[seen - 1], c.spoken) << c.args.dump();
  }
  // Speaking children are not waited for, yet none is left a zombie.
  EXPECT_TRUE(fixtures::wait_for_recorded(*fixtures::sandbox_var("ZELTO_SPD_LOG"), seen).ok());
  bool clean = false;
  // Reaping happens some time after the answer, so this polls for up to 100 * 50 ms, about 5
  // seconds.
  for (int i = 0; i < 100 && !clean; ++i) {
    clean = zombie_children(app_->pid()) == 0;
    if (!clean) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(clean);
}

TEST_F(Speech, BlankTextRunsNothingAndNulFailsAfterTheStop) {
  start_app(panel_url("/app/ambrel?driver=main"));
  EXPECT_EQ(invoke("main", "tts_speak", {{"text", "  \n\t  "}}).value, nullptr);
  EXPECT_EQ(invoke("main", "tts_available").value, true);
  EXPECT_TRUE(fixtures::spd_say_calls()->empty());
  // The explicit length 3 keeps the NUL and the "b"; built from the bare literal, the string would
  // end at "a". A process argument can't contain a NUL, so the speech fails, but only after -C has
  // been recorded.
  const Outcome nul = invoke("main", "tts_speak", {{"text", std::string("a\0b", 3)}});
  EXPECT_FALSE(nul.ok);
  EXPECT_EQ(nul.error(), "Invalid argument (os error 22)");
  EXPECT_EQ(spd_calls(1), (std::vector<ArgList>{{"-C"}}));
}

TEST_F(Speech, WithoutAnEngineAvailabilityStaysFalse) {
  fixtures::AppOptions options;
  options.without_spd_say = true;
  start_app(panel_url("/app/ambrel?driver=main"), options);
  EXPECT_EQ(invoke("main", "tts_available").value, false);
  EXPECT_EQ(invoke("main", "tts_speak", {{"text", "salam"}}).error(), "no tts backend");
  EXPECT_EQ(invoke("main", "tts_stop").value, nullptr);
  ASSERT_TRUE(fixtures::install_late_spd_say().ok());
  // Availability keeps its earlier answer after the late install, yet the next speak finds the
  // engine.
  EXPECT_EQ(invoke("main", "tts_available").value, false);
  EXPECT_EQ(invoke("main", "tts_speak", {{"text", "salam"}}).value, nullptr);
  // Exactly two records also show that the speak and stop made before the install left nothing in
  // the log.
  EXPECT_EQ(spd_calls(2), (std::vector<ArgList>{{"-C"}, {"-r", "0", "--", "salam"}}));
  EXPECT_EQ(invoke("main", "tts_stop").value, nullptr);
  EXPECT_EQ(spd_calls(3).back(), ArgList{"-C"});
}

}  // namespace
}  // namespace commands_e2e
