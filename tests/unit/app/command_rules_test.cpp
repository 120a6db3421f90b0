// The pure rules behind the speech, window and update commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/main/speech_rules.h"
#include "src/main/unicode_text.h"
#include "src/main/update_rules.h"
#include "src/main/window_rules.h"

namespace {

using Args = std::vector<std::string>;

TEST(SpeechRules, RateOptionUsesSinglePrecision) {
  // The results fit (rate - 1) * 100, rounded with halves away from zero and held to -90..100.
  // 1.125 gives 12.5 and so 13; 0.875 gives -12.5 and so -13; 0.0 gives -100, held to -90. 1.015f
  // is stored slightly below 1.015, so it comes to just under 1.5 and rounds to 1.
  const std::pair<float, int32_t> cases[] = {
      {1.0f, 0},   {0.5f, -50},  {1.5f, 50},    {2.0f, 100},  {0.1f, -90},
      {0.0f, -90}, {-7.0f, -90}, {3.0f, 100},   {1.125f, 13}, {0.875f, -13},
      {1.015f, 1}, {1.005f, 0},  {1.995f, 100}, {1e30f, 100}, {-1e30f, -90},
  };
  for (const auto& [rate, option] : cases) {
    EXPECT_EQ(speech_rate_option(rate), option) << "rate " << rate;
  }
  // Converting a float outside the range of int32_t is undefined in C++, so infinities, like 1e30
  // above, have to be held to the range before the conversion.
  EXPECT_EQ(speech_rate_option(std::numeric_limits<float>::infinity()), 100);
  EXPECT_EQ(speech_rate_option(-std::numeric_limits<float>::infinity()), -90);
}

TEST(SpeechRules, ArgumentListsPutTheMarkerBeforeTheText) {
  const std::optional<std::string> none;
  struct Case {
    float rate;
    std::optional<std::string> lang;
    std::string text;
    Args expected;
  };
  // The language is cut at its first "-" or "_", so "zh-Hant-TW" becomes "zh" and "-fa" becomes
  // empty. An empty language still passes "-l" with an empty value; only an absent one leaves the
  // option out. After "--" a text such as "-r 50 --help" is read as words to speak, not as
  // options. The text keeps its padding.
  const Case cases[] = {
      {1.0f, none, "salam", {"-r", "0", "--", "salam"}},
      {0.5f, "fa-IR", "x", {"-r", "-50", "-l", "fa", "--", "x"}},
      {1.0f, "en_US", "x", {"-r", "0", "-l", "en", "--", "x"}},
      {1.0f, "zh-Hant-TW", "x", {"-r", "0", "-l", "zh", "--", "x"}},
      {1.0f, "de", "x", {"-r", "0", "-l", "de", "--", "x"}},
      {1.0f, "", "x", {"-r", "0", "-l", "", "--", "x"}},
      {1.0f, "-fa", "x", {"-r", "0", "-l", "", "--", "x"}},
      {1.0f, "_fa", "x", {"-r", "0", "-l", "", "--", "x"}},
      {2.0f, none, "-r 50 --help", {"-r", "100", "--", "-r 50 --help"}},
      {1.0f, none, "  padded  ", {"-r", "0", "--", "  padded  "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(speak_arguments(c.rate, c.lang, c.text), c.expected) << c.lang.value_or("(none)");
  }
}

TEST(SpeechRules, CutCountsScalarValuesNotBytesOrUnits) {
  const std::string ascii500(500, 'a');
  EXPECT_EQ(cut_scalars(ascii500, kMaxSpokenScalars), std::string(400, 'a'));
  // The cut falls right after the last letter, so none of the three spaces remain.
  EXPECT_EQ(cut_scalars(std::string(400, 'b') + "   ", kMaxSpokenScalars), std::string(400, 'b'));
  std::string astral;  // 401 scalars outside the BMP, 4 bytes each
  // Each of these takes two UTF-16 units, so a count of units would stop at 200 characters, or 800
  // bytes, instead of 1600.
  for (int i = 0; i < 401; ++i) astral += "\xf0\x9f\x98\x80";
  EXPECT_EQ(cut_scalars(astral, kMaxSpokenScalars).size(), 400u * 4);
  std::string persian;  // two-byte letters
  // These are 450 letters in 900 bytes. Cutting to 400 letters leaves 800 bytes; cutting by bytes
  // would leave only 200 letters.
  for (int i = 0; i < 450; ++i) persian += "\xd8\xb3";
  EXPECT_EQ(cut_scalars(persian, kMaxSpokenScalars).size(), 800u);
  EXPECT_EQ(cut_scalars("short", kMaxSpokenScalars), "short");
}

TEST(SpeechRules, BlankMeansUnicodeWhiteSpaceOnly) {
  // The NUL case gives its length because a string built from the bare literal would end at the
  // NUL and be empty. NUL is not white space, so that text is not blank.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"  \n\t\r ", true},
      {"\xc2\xa0\xe3\x80\x80\xe2\x80\xa8", true},  // NBSP, ideographic space, line separator
      {"\xe2\x80\x8b", false},                     // zero width space is not White_Space
      {" a ", false},
      {std::string("\0", 1), false},
  };
  for (const auto& [text, blank] : cases) {
    EXPECT_EQ(trim_white_space(text).empty(), blank) << "bytes " << text.size();
  }
  // Only the ends are trimmed. The no-break space takes two bytes and must go as a whole, while
  // the space inside the text stays.
  EXPECT_EQ(trim_white_space("\xc2\xa0 mid dle \n"), "mid dle");
}

TEST(WindowRules, SizesTakeDefaultsThenHoldToTheirRange) {
  struct Case {
    // Held by pointer so that one table can cover both sets of limits.
    const SizeLimits* limits;
    std::optional<double> width, height;
    double expected_width, expected_height;
  };
  const std::optional<double> none;
  // Each side is handled on its own: an absent value takes the default, then the result is held to
  // the range. A given -5 is not absent, so it becomes the minimum 320 and not the default 1280.
  // Fractions pass through unrounded. Both sets share defaults and maximum; the minimum is 320 x
  // 240 for one and 480 x 360 for the other.
  const Case cases[] = {
      {&kWindowCtlSize, none, none, 1280, 800},   {&kWindowCtlSize, 100, 10000, 320, 4320},
      {&kWindowCtlSize, 9000, 10, 7680, 240},     {&kWindowCtlSize, 640.5, 480.25, 640.5, 480.25},
      {&kWindowCtlSize, -5, none, 320, 800},      {&kExtraWindowSize, none, none, 1280, 800},
      {&kExtraWindowSize, 200, 200, 480, 360},    {&kExtraWindowSize, 100000, 100000, 7680, 4320},
      {&kExtraWindowSize, 1000, none, 1000, 800},
  };
  for (const Case& c : cases) {
    const WindowSize size = hold_size(*c.limits, c.width, c.height);
    EXPECT_EQ(size.width, c.expected_width);
    EXPECT_EQ(size.height, c.expected_height);
  }
}

TEST(WindowRules, LabelKeepsSafeAsciiUpToFortyEight) {
  const std::optional<std::string> none;
  // Letters, digits, "-" and "_" are kept, and the fallback name is used when nothing is left.
  // Filtering comes before the cut: after 47 letters the " . " is dropped without using up room,
  // so "b" is still the 48th character.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {none, "zelto-game"},
      {"", "zelto-game"},
      {"   ...  ", "zelto-game"},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "zelto-game"},  // non-Latin letters only
      {"zelto battle 1", "zeltobattle1"},
      {"zelto-battle-\xd8\xb3x_1", "zelto-battle-x_1"},
      {std::string(60, 'q'), std::string(48, 'q')},
      {std::string(47, 'a') + " . " + "bcd", std::string(47, 'a') + "b"},
      {"main", "main"},
      {"private-../x", "private-x"},
  };
  for (const auto& [label, expected] : cases) {
    EXPECT_EQ(extra_window_label(label), expected) << label.value_or("(none)");
  }
}

TEST(UpdateRules, InstallerNamesAreSanitisedThenJudgedByKind) {
  struct Case {
    std::string filename;
    std::optional<std::string> name;  // none: "bad installer name"
    // Unset when the cleaned name ends in none of the known kinds. For a refused name it is not
    // compared.
    std::optional<InstallerKind> kind;
  };
  // The order of the steps shows in the results: take what follows the last "/" or "\\", strip
  // characters outside the permitted set, then trim dots at both ends. "..zelto.deb.." is
  // therefore still a .deb. Names may have 128 characters, as in 124 + 4; at 129 they are refused,
  // not shortened. The kind ignores letter case.
  const Case cases[] = {
      {"C:\\Users\\me\\Downloads\\Zelto Setup.EXE", "ZeltoSetup.EXE", InstallerKind::kExe},
      {"setup.msi", "setup.msi", InstallerKind::kMsi},
      {"Zelto-1.2.AppImage", "Zelto-1.2.AppImage", InstallerKind::kAppImage},
      {"zelto.aPpImAgE", "zelto.aPpImAgE", InstallerKind::kAppImage},
      {"zelto_1.0_amd64.deb", "zelto_1.0_amd64.deb", InstallerKind::kDeb},
      {"../../.hidden", "hidden", std::nullopt},
      {"....", std::nullopt, std::nullopt},
      {"downloads/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"..zelto.deb..", "zelto.deb", InstallerKind::kDeb},
      {"zelto.tar.gz", "zelto.tar.gz", std::nullopt},
      {"a/b\\c/zel$to;rm -rf.deb", "zeltorm-rf.deb", InstallerKind::kDeb},
      {"\xd8\xb3.deb", "deb", std::nullopt},  // the dot goes with the stripped letter
      {std::string(124, 'x') + ".deb", std::string(124, 'x') + ".deb", InstallerKind::kDeb},
      {std::string(125, 'x') + ".deb", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto name = sanitize_installer_name(c.filename);
    if (!c.name) {
      ASSERT_FALSE(name.ok()) << c.filename;
      EXPECT_EQ(name.error(), "bad installer name");
      continue;
    }
    ASSERT_TRUE(name.ok()) << c.filename;
    EXPECT_EQ(*name, *c.name);
    // The kind is judged from the cleaned name, since stripping can remove the dot that made an
    // extension.
    EXPECT_EQ(installer_kind(*name), c.kind) << *name;
  }
}

// Gives a refusal its own text, so that it cannot be mistaken for a successful decode to no bytes.
std::string bytes_text(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(refused)");
}

TEST(UpdateRules, Base64SkipsBlanksStopsAtPaddingAndRefusesOtherBytes) {
  // Each character adds six bits and a byte is written once eight are there. "QQ" has 12 bits: one
  // byte "A", and four bits dropped. "Q" has too few for any byte. Reading ends at the first "=",
  // so what follows it is not checked. Space, tab, newline and carriage return are skipped, but
  // form feed and vertical tab are refused, as are "-" and "_" of the URL-safe alphabet.
  const std::pair<std::string, std::string> cases[] = {
      {"aGVsbG8=", "hello"},
      {"aGVs bG8=", "hello"},
      {"aG\tVs\nbG\r8=", "hello"},
      {"aGVsbG8=garbage!*", "hello"},
      {"aGVsbG8", "hello"},  // pending bits dropped
      {"aGVsbG8==", "hello"},
      {"", ""},
      {"=aGVsbG8", ""},
      {"QQ", "A"},
      {"Q", ""},
      {"+/+/", "\xfb\xff\xbf"},
      {"aGV_bG8=", "(refused)"},
      {"aGV-bG8=", "(refused)"},
      {"aGVs\fbG8=", "(refused)"},
      {"aGVs\vbG8=", "(refused)"},
      {"aGVs\xc3\xa9", "(refused)"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(bytes_text(decode_base64(text)), expected) << text;
  }
}

TEST(UpdateRules, Base64BufferIsReservedForThreeQuartersPlusThree) {
  const std::string text(4000, 'A');
  const auto bytes = decode_base64(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 3000u);
  // 4000 / 4 * 3 is 3000, plus 3. The exact figure relies on the standard library reserving just
  // what was asked for, and on the buffer being moved out: a copy would normally be allocated to
  // fit its size.
  EXPECT_EQ(bytes->capacity(), 3003u);
}

TEST(UpdateRules, PercentRoundsAndStopsAtOneHundred) {
  struct Case {
    uint64_t received, total;
    int32_t percent;
  };
  // An unknown total of 0 gives -1, even with bytes received. Halves round up: 1 of 8 is 12.5 and
  // gives 13, and 995 of 1000 gives 100 before the end. More bytes than announced stay at 100.
  // With UINT64_MAX received, multiplying by 100 in 64 bits would overflow.
  const Case cases[] = {
      {1, 3, 33}, {2, 3, 67},  {3, 3, 100},      {3, 2, 100},
      {5, 0, -1}, {0, 0, -1},  {1, 8, 13},       {1048576, 4194304, 25},
      {0, 10, 0}, {1, 200, 1}, {995, 1000, 100}, {UINT64_MAX, 1, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(update_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
  }
}

}  // namespace
