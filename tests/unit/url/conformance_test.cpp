// Every case of the shared URL conformance data, every part of it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "build_settings.h"
#include "support/url/url.h"

namespace {

using Key = std::pair<std::string, std::string>;  // input, base ("\0null" for none)

std::string base_key(const nlohmann::json& c) {
  return c.contains("base") && !c["base"].is_null() ? c["base"].get<std::string>()
                                                    : std::string("\0null", 5);
}

std::set<Key> read_known_failures() {
  std::set<Key> known;
  std::ifstream in(URL_KNOWN_FAILURES);
  EXPECT_TRUE(in) << "cannot open " << URL_KNOWN_FAILURES;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto entry = nlohmann::json::parse(line);
    EXPECT_TRUE(entry.contains("reason")) << "entry without a reason: " << line;
    known.emplace(entry.at("input").get<std::string>(), base_key(entry));
  }
  return known;
}

// What went wrong with one case, or "" when it passed.
std::string check_case(const nlohmann::json& c) {
  const std::string input = c.at("input").get<std::string>();
  const bool has_base = c.contains("base") && !c["base"].is_null();
  const bool expect_failure = c.value("failure", false);
  std::optional<url::Url> base;
  if (has_base) {
    // The base is parsed first; a base that fails makes the whole case fail.
    base = url::parse(c["base"].get<std::string>());
    if (!base) return expect_failure ? "" : "base did not parse";
  }
  const auto parsed = url::parse(input, base ? &*base : nullptr);
  if (expect_failure) return parsed ? "parsed to " + parsed->href() + ", expected failure" : "";
  if (!parsed) return "did not parse";
  std::ostringstream diff;
  auto expect = [&](const char* part, const std::string& actual) {
    if (!c.contains(part)) return;
    const std::string wanted = c[part].get<std::string>();
    if (actual != wanted)
      diff << " " << part << ": got \"" << actual << "\" want \"" << wanted << "\"";
  };
  expect("href", parsed->href());
  expect("protocol", parsed->protocol());
  expect("username", parsed->username);
  expect("password", parsed->password);
  expect("host", parsed->host_and_port());
  expect("hostname", parsed->hostname());
  expect("port", parsed->port_text());
  expect("pathname", parsed->pathname());
  expect("search", parsed->search());
  expect("hash", parsed->hash());
  expect("origin", parsed->origin().serialize());
  return diff.str();
}

TEST(Url, ConformanceData) {
  const std::string path = std::string(settings::kSharedDir) + "/testdata/wpt-url/urltestdata.json";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "the URL conformance data is missing: " << path;
  const auto cases = nlohmann::json::parse(in);
  const auto known = read_known_failures();
  int passed = 0, failed = 0, total = 0;
  std::set<Key> known_seen_failing;
  for (const auto& c : cases) {
    if (!c.is_object()) continue;  // comments
    ++total;
    const std::string problem = check_case(c);
    if (problem.empty()) {
      ++passed;
      continue;
    }
    ++failed;
    const Key key{c["input"].get<std::string>(), base_key(c)};
    if (known.count(key)) {
      known_seen_failing.insert(key);
      continue;
    }
    ADD_FAILURE() << "input " << nlohmann::json(key.first).dump() << " base "
                  << (c.contains("base") ? c["base"].dump() : "null") << ":" << problem;
  }
  for (const auto& key : known) {
    if (!known_seen_failing.count(key)) {
      std::cerr << "note: listed as known failure but passes: " << nlohmann::json(key.first).dump()
                << "\n";
    }
  }
  std::cout << "url conformance: " << passed << " passed, " << failed << " failed of " << total
            << std::endl;
}

}  // namespace
