// Checks the matcher against the shared URL Pattern conformance data.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "build_settings.h"
#include "support/url/url.h"
#include "support/url_pattern/url_pattern.h"

namespace {

using nlohmann::json;
using url_pattern::Component;
using url_pattern::kComponentNames;

// The one rule for skipping: a pattern whose compilation meets a regular-expression group
// other than the two wildcard forms, which this matcher leaves out.
constexpr const char* kSkipRule =
    "the pattern holds a regular-expression group other than the full and segment wildcards";

// Serves both pattern dictionaries and match inputs. Only the names in kComponentNames and baseURL
// are read, so other keys are ignored. An absent key leaves its slot as Init constructs it, and a
// value that isn't a string makes get() throw.
url_pattern::Init to_init(const json& object) {
  url_pattern::Init init;
  for (std::size_t i = 0; i < url_pattern::kComponentCount; ++i) {
    auto it = object.find(std::string(kComponentNames[i]));
    if (it != object.end()) init.components[i] = it->get<std::string>();
  }
  if (auto it = object.find("baseURL"); it != object.end()) init.base_url = it->get<std::string>();
  return init;
}

// The constructor's arguments as a page would pass them: (input, baseURL, options) or
// (input, options). A dictionary in the base URL's place is turned into a string, as the
// binding does, which never parses.
url_pattern::Compiled construct(const json& args) {
  url_pattern::Options options;
  // The size test keeps a lone dictionary from being read as options: [{"pathname": "/a"}] is a
  // pattern, while in [{"pathname": "/a"}, {"ignoreCase": true}] the last element holds the
  // options.
  if (!args.empty() && args.back().is_object() && args.size() > 1)
    options.ignore_case = args.back().value("ignoreCase", false);
  if (args.empty()) return url_pattern::compile_init({}, options);
  std::optional<std::string> base;
  if (args.size() >= 2 && args[1].is_string()) base = args[1].get<std::string>();
  // Three arguments are needed here because with two, a dictionary in second place is the options
  // and no base was given.
  if (args.size() >= 3 && args[1].is_object()) base = "[object Object]";
  if (args[0].is_object()) {
    // Decided before the compiler is called. A baseURL key inside the dictionary is a different
    // case and travels through to_init().
    if (base)
      return support::fail(url_pattern::CompileError{url_pattern::CompileError::Kind::invalid,
                                                     "a dictionary takes no separate base URL"});
    return url_pattern::compile_init(to_init(args[0]), options);
  }
  return url_pattern::compile_string(args[0].get<std::string>(), base, options);
}

// No inputs at all means matching an empty dictionary. A dictionary input is matched without a
// base, so check() handles the cases that pair the two before it calls this.
std::optional<url_pattern::Match> run_exec(const url_pattern::UrlPattern& pattern,
                                           const json& inputs) {
  if (inputs.empty()) return url_pattern::exec(pattern, url_pattern::Init{});
  if (inputs[0].is_object()) return url_pattern::exec(pattern, to_init(inputs[0]));
  std::optional<std::string> base;
  if (inputs.size() > 1) base = inputs[1].get<std::string>();
  return url_pattern::exec(pattern, inputs[0].get<std::string>(), base);
}

// Supplies the text a pattern component inherits from its base URL. A missing query or fragment
// becomes "", so an inherited component is then the empty pattern rather than "*".
std::string url_getter(const url::Url& u, Component c) {
  switch (c) {
    case Component::protocol:
      return u.scheme;
    case Component::hostname:
      return u.hostname();
    case Component::port:
      return u.port_text();
    case Component::pathname:
      return u.pathname();
    case Component::search:
      return u.query.value_or("");
    case Component::hash:
      return u.fragment.value_or("");
    default:
      return "";
  }
}

// An absent key counts as an empty list, so callers need not test for it first.
bool listed(const json& entry, const char* key, std::string_view component) {
  auto it = entry.find(key);
  if (it == entry.end()) return false;
  for (const auto& c : *it)
    if (c == component) return true;
  return false;
}

// The expected pattern text of a component, filled in as the data's own harness does.
std::string expected_pattern_text(const json& entry, Component c) {
  // The enum value doubles as the index into kComponentNames, so the two must keep the same order;
  // check() relies on this in the other direction.
  std::string_view name = kComponentNames[static_cast<std::size_t>(c)];
  // The rules below run from most to least specific and the first that applies wins: the data's
  // explicit answer, the exactly-empty list, the pattern's own text, then inheritance from the
  // base, then "*".
  const json& expected = entry.value("expected_obj", json::object());
  if (expected.is_object() && expected.contains(name)) return expected[std::string(name)];
  const json& args = entry["pattern"];
  if (listed(entry, "exactly_empty_components", name)) return "";
  bool dict = !args.empty() && args[0].is_object();
  if (dict && args[0].contains(name) && !args[0][std::string(name)].get<std::string>().empty())
    return args[0][std::string(name)];
  static const std::map<Component, std::vector<const char*>> kEarlier = {
      {Component::protocol, {}},
      {Component::hostname, {"protocol"}},
      {Component::port, {"protocol", "hostname"}},
      {Component::username, {}},
      {Component::password, {}},
      {Component::pathname, {"protocol", "hostname", "port"}},
      {Component::search, {"protocol", "hostname", "port", "pathname"}},
      {Component::hash, {"protocol", "hostname", "port", "pathname", "search"}}};
  if (dict)
    for (const char* earlier : kEarlier.at(c))
      if (args[0].contains(earlier)) return "*";
  std::optional<url::Url> base;
  if (dict && args[0].contains("baseURL"))
    base = url::parse(args[0]["baseURL"].get<std::string>());
  else if (args.size() > 1 && args[1].is_string())
    base = url::parse(args[1].get<std::string>());
  // Username and password are never inherited from the base, so they fall through to the wildcard.
  if (base && c != Component::username && c != Component::password) return url_getter(*base, c);
  return "*";
}

// Empty when the case passes, else what differed.
std::string check(const json& entry, const url_pattern::UrlPattern& pattern) {
  // Differences pile up here, so one report can name several. The early returns below hand back
  // this text rather than "", which keeps pattern mismatches found in the first loop.
  std::ostringstream why;
  for (std::size_t i = 0; i < url_pattern::kComponentCount; ++i) {
    auto c = static_cast<Component>(i);
    std::string want = expected_pattern_text(entry, c);
    const std::string& got = url_pattern::pattern_text(pattern, c);
    if (got != want)
      why << " pattern " << kComponentNames[i] << " \"" << got << "\" want \"" << want << "\"";
  }
  const json inputs = entry.value("inputs", json::array());
  // A missing expected_match becomes JSON null, so it is treated like an explicit null: no match
  // is wanted.
  const json& expected = entry.contains("expected_match") ? entry["expected_match"] : json();
  if (expected.is_string()) {  // "error": a dictionary with a separate base URL
    if (!(inputs.size() > 1 && inputs[0].is_object())) why << " expected an input error";
    return why.str();
  }
  // The comparison with test() is limited to a single string input, the one form that can be
  // handed to it here without a base.
  auto match = run_exec(pattern, inputs);
  // test() has its own quicker road; it must agree with exec().
  if (inputs.size() == 1 && inputs[0].is_string() &&
      url_pattern::test(pattern, inputs[0].get<std::string>()) != match.has_value())
    why << " test() disagrees with exec()";
  if (expected.is_null()) {
    if (match) why << " matched, want no match";
    return why.str();
  }
  if (!match) {
    why << " no match, want a match";
    return why.str();
  }
  for (std::size_t i = 0; i < url_pattern::kComponentCount; ++i) {
    std::string name(kComponentNames[i]);
    json want;
    if (expected.contains(name)) {
      want = expected[name];
    } else {
      // The data leaves out components that matched emptily. An unlisted one is a wildcard, which
      // captures "" as group "0"; one listed as exactly empty has no wildcard and so no groups.
      // json::object() is needed because a default json is null and would compare unequal to an
      // empty object.
      want = {{"input", ""}, {"groups", json::object()}};
      if (!listed(entry, "exactly_empty_components", name)) want["groups"]["0"] = "";
    }
    // A group that took no part in the match is stored as null, which keeps it distinct from a
    // group that captured "".
    json got = {{"input", match->components[i].input}, {"groups", json::object()}};
    for (const auto& [group, value] : match->components[i].groups)
      got["groups"][group] = value ? json(*value) : json();
    if (got != want) why << " " << name << " " << got.dump() << " want " << want.dump();
  }
  return why.str();
}

// Each entry is compiled, then sorted into skipped, passed or failed. ADD_FAILURE doesn't end the
// test, so one run reports every failing entry.
TEST(UrlPatternConformance, SharedData) {
  std::string path =
      std::string(settings::kSharedDir) + "/testdata/wpt-urlpattern/urlpatterntestdata.json";
  std::ifstream file(path);
  // Stops here when the file can't be opened; otherwise the test could not tell missing data from
  // a clean run.
  ASSERT_TRUE(file) << "conformance data missing: " << path;
  json data = json::parse(file);
  ASSERT_TRUE(data.is_array());

  int passed = 0, failed = 0, skipped = 0;
  for (const json& entry : data) {
    std::string label = "pattern " + entry["pattern"].dump() + " inputs " +
                        entry.value("inputs", json::array()).dump();
    auto compiled = construct(entry["pattern"]);
    // The default is null, which never equals "error", so entries without expected_obj are
    // expected to compile.
    bool want_error = entry.value("expected_obj", json()) == "error";
    // Tested before want_error, so an entry that expects an error but meets an unsupported group
    // counts as skipped, not as passed.
    if (!compiled && compiled.error().kind == url_pattern::CompileError::Kind::unsupported) {
      ++skipped;
      std::cout << "skipped: " << label << "\n";
      continue;
    }
    std::string why;
    if (want_error) {
      if (compiled) why = " compiled, want an error";
    } else if (!compiled) {
      why = " did not compile: " + compiled.error().message;
    } else {
      // The first dereference unwraps the compile result and the second follows the pointer it
      // holds. Both are valid only because the branches above have dealt with failure.
      why = check(entry, **compiled);
    }
    if (why.empty()) {
      ++passed;
    } else {
      ++failed;
      ADD_FAILURE() << label << ":" << why;
    }
  }
  // The total is passed plus failed; skipped entries are left out and reported on their own line.
  std::cout << "urlpattern conformance: " << passed << " passed, " << failed << " failed of "
            << passed + failed << "\n";
  std::cout << "urlpattern conformance: " << skipped << " skipped (" << kSkipRule << ")\n";
  EXPECT_EQ(failed, 0);
}

}  // namespace
