// Origins, default ports, the host parser's forms and robustness on arbitrary bytes.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "support/url/url.h"

namespace {

// Shows control and non-ASCII bytes of a failing case readably.
std::string escaped(const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string origin_of(const char* input) {
  auto u = url::parse(input);
  return u ? u->origin().serialize() : "<parse failure>";
}

TEST(UrlOrigin, Serialisation) {
  struct Case {
    const char* input;
    const char* origin;
  } cases[] = {
      {"https://example.com:443/x?y#z", "https://example.com"},
      {"HTTPS://User:Pw@EXAMPLE.com.:8443/", "https://example.com.:8443"},
      {"http://[0:0::1]:8080/", "http://[::1]:8080"},
      {"ws://example.com:80/", "ws://example.com"},
      {"ftp://example.com:21/", "ftp://example.com"},
      {"blob:https://a.example/0f9c", "https://a.example"},
      {"blob:ftp://a.example/0f9c", "null"},
      {"blob:not a url", "null"},
      {"file:///tmp/x", "null"},
      {"data:text/plain,x", "null"},
      {"shell://localhost/index.html", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.input), c.origin) << c.input;
}

TEST(UrlOrigin, SameOrigin) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"https://a.example/", "https://a.example:443/other?q", true},
      {"https://A.example/", "https://a.example./", false},
      {"https://a.example/", "http://a.example/", false},
      {"https://a.example:8443/", "https://a.example/", false},
      {"https://b\xC3\xBC"
       "cher.example/",
       "https://xn--bcher-kva.example/", true},
      {"http://0x7f.1/", "http://127.0.0.1/", true},
      {"blob:https://a.example/id", "https://a.example/", true},
      {"data:,x", "data:,x", false},  // opaque: not even equal to itself
      {"file:///x", "file:///x", false},
  };
  for (const auto& c : cases) {
    auto a = url::parse(c.a);
    auto b = url::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(a->origin().same_origin(b->origin()), c.same) << c.a << " " << c.b;
    EXPECT_EQ(b->origin().same_origin(a->origin()), c.same) << c.b << " " << c.a;
  }
}

TEST(UrlScheme, DefaultPortsAndSpecialSchemes) {
  struct Case {
    const char* scheme;
    std::optional<uint16_t> port;
    bool special;
  } cases[] = {
      {"http", 80, true},
      {"https", 443, true},
      {"ws", 80, true},
      {"wss", 443, true},
      {"ftp", 21, true},
      {"file", std::nullopt, true},
      {"HTTP", std::nullopt, false},  // schemes are compared after lower-casing
      {"gopher", std::nullopt, false},
      {"blob", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url::default_port(c.scheme), c.port) << c.scheme;
    EXPECT_EQ(url::is_special_scheme(c.scheme), c.special) << c.scheme;
  }
  // The default port is dropped, any other kept.
  EXPECT_EQ(url::parse("https://a.example:443/")->port, std::nullopt);
  EXPECT_EQ(url::parse("https://a.example:80/")->port_text(), "80");
  EXPECT_EQ(url::parse("sc://a.example:443/")->port_text(), "443");
}

TEST(UrlHost, Forms) {
  struct Case {
    const char* input;
    bool opaque;
    const char* host;  // nullptr: failure
  } cases[] = {
      // Domains: lower-cased, IDN through UTS #46, percent-decoded first.
      {"EXAMPLE.Com", false, "example.com"},
      {"B\xC3\xBC"
       "cher.example",
       false, "xn--bcher-kva.example"},
      {"XN--BCHER-KVA.example", false, "xn--bcher-kva.example"},
      {"fa\xC3\x9F.example", false, "xn--fa-hia.example"},  // non-transitional
      {"\xEF\xBB\xBF"
       "example.com",
       false, "example.com"},  // U+FEFF maps to nothing
      {"ex%41mple.com", false, "example.com"},
      {"a..b", false, "a..b"},                          // empty labels are allowed
      {"-a-.b--c.example", false, "-a-.b--c.example"},  // so are hyphens anywhere
      {"\xC3\xA9..-a-.example", false, "xn--9ca..-a-.example"},
      {"xn--a", false, nullptr},  // bad punycode
      {"a\xE2\x80\x8D"
       "b",
       false, nullptr},                       // ZWJ outside its context
      {"a\xD7\x90.example", false, nullptr},  // Bidi rule
      {"a\xFF"
       "b",
       false, nullptr},           // ill-formed UTF-8 -> U+FFFD
      {"a%25b", false, nullptr},  // "%" after decoding
      {"exa mple", false, nullptr},
      {"a<b", false, nullptr},
      {"a%00b", false, nullptr},
      // IPv4: the number forms and the last-part rules.
      {"0x7f.1", false, "127.0.0.1"},
      {"0300.0250.0.01", false, "192.168.0.1"},
      {"4294967295", false, "255.255.255.255"},
      {"4294967296", false, nullptr},
      {"1.2.3.4.", false, "1.2.3.4"},
      {"1.2.3.4.5", false, nullptr},
      {"1.256.3.4", false, nullptr},
      {"1.2.65535", false, "1.2.255.255"},
      {"0x", false, "0.0.0.0"},
      {"1.2.3.09", false, nullptr},  // ends in a number, but 09 is no octal
      {"foo.09", false, nullptr},
      {"foo.0x", false, nullptr},
      {"09.foo", false, "09.foo"},  // does not end in a number: a domain
      // IPv6: compression, embedded IPv4, serialisation.
      {"[1:0:0:0:0:0:0:1]", false, "[1::1]"},
      {"[1:0:0:2:0:0:0:3]", false, "[1:0:0:2::3]"},
      {"[0:0:1:0:0:0:0:0]", false, "[0:0:1::]"},
      {"[::FFFF:192.168.0.1]", false, "[::ffff:c0a8:1]"},
      {"[1:2:3:4:5:6:7:8]", false, "[1:2:3:4:5:6:7:8]"},
      {"[1::2::3]", false, nullptr},
      {"[::1.2.3]", false, nullptr},
      {"[::01.2.3.4]", false, nullptr},
      {"[1:2:3:4:5:6:7:1.2.3.4]", false, nullptr},
      {"[12345::]", false, nullptr},
      {"[::1", false, nullptr},
      // Opaque hosts keep case and percent-escapes, and encode C0 control and non-ASCII.
      {"A%41b", true, "A%41b"},
      {"\xC3\xA9", true, "%C3%A9"},
      {"a b", true, nullptr},
      {"a|b", true, nullptr},
      {"[::1]", true, "[::1]"},
  };
  for (const auto& c : cases) {
    auto host = url::parse_host(c.input, c.opaque);
    if (c.host == nullptr) {
      EXPECT_FALSE(host) << c.input << " gave " << host.value_or("");
    } else {
      EXPECT_EQ(host.value_or("<failure>"), c.host) << c.input;
    }
  }
}

TEST(UrlHost, LongLabelsAreNotLimited) {
  const std::string label(100, 'a');
  EXPECT_EQ(url::domain_to_ascii(label + ".example").value_or(""), label + ".example");
  const std::string idn = url::domain_to_ascii("\xC3\xA9" + label).value_or("");
  EXPECT_EQ(idn.rfind("xn--" + label + "-", 0), 0u) << idn;
  EXPECT_FALSE(url::domain_to_ascii(""));
}

TEST(UrlInput, TrimmingTabsAndIllFormedUtf8) {
  struct Case {
    std::string input;
    const char* href;
  } cases[] = {
      {" \x01\x1fhttp://a.example/x \x7f\x20\x00", "http://a.example/x%20%7F"},
      {std::string("\x00http://a.example/\x00", 19), "http://a.example/"},
      {"ht\ttp://a.ex\nample/p\r/q", "http://a.example/p/q"},
      // One U+FFFD per maximal ill-formed subpart, as the standard's UTF-8 decoder does.
      {"http://a.example/\xFF", "http://a.example/%EF%BF%BD"},
      {"http://a.example/\xE2\x82", "http://a.example/%EF%BF%BD"},
      {"http://a.example/\xE2\x82x", "http://a.example/%EF%BF%BDx"},
      {"http://a.example/\xF0\x80", "http://a.example/%EF%BF%BD%EF%BF%BD"},
      {"http://a.example/\xED\xA0\x80", "http://a.example/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"http://a.example/\xC0\xAF", "http://a.example/%EF%BF%BD%EF%BF%BD"},
      {"http://a.example/\xF0\x9F\x98\x80", "http://a.example/%F0%9F%98%80"},
      {"sc:\xC3?\xA9#\xFF", "sc:%EF%BF%BD?%EF%BF%BD#%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    auto u = url::parse(c.input);
    EXPECT_EQ(u ? u->href() : "<failure>", c.href) << escaped(c.input);
  }
  EXPECT_FALSE(url::parse("http://a\xFF.example/"));  // U+FFFD is no domain code point
}

// A backslash delimits only in special URLs; elsewhere it is content of its part.
TEST(UrlInput, BackslashByScheme) {
  struct Case {
    const char* input;
    const char* href;
  } cases[] = {
      {"sc://a\\b@c/d\\e?f\\g#h\\i", "sc://a%5Cb@c/d\\e?f\\g#h\\i"},
      {"http://a\\b@c/d\\e?f\\g", "http://a/b@c/d/e?f\\g"},
      {"sc:a\\b c?d", "sc:a\\b c?d"},
      {"file:\\\\host\\C|\\x", "file://host/C:/x"},
  };
  for (const auto& c : cases) {
    auto u = url::parse(c.input);
    EXPECT_EQ(u ? u->href() : "<failure>", c.href) << c.input;
  }
}

TEST(UrlInput, PercentEncodeSets) {
  const std::string sample = "\x01 \"#'<>?`{}^/:;=@[\\]|$%&+,~\xC3\xA9";
  struct Case {
    url::EncodeSet set;
    const char* encoded;
  } cases[] = {
      {url::EncodeSet::kC0Control, "%01 \"#'<>?`{}^/:;=@[\\]|$%&+,~%C3%A9"},
      {url::EncodeSet::kFragment, "%01%20%22#'%3C%3E?%60{}^/:;=@[\\]|$%&+,~%C3%A9"},
      {url::EncodeSet::kQuery, "%01%20%22%23'%3C%3E?`{}^/:;=@[\\]|$%&+,~%C3%A9"},
      {url::EncodeSet::kSpecialQuery, "%01%20%22%23%27%3C%3E?`{}^/:;=@[\\]|$%&+,~%C3%A9"},
      {url::EncodeSet::kPath, "%01%20%22%23'%3C%3E%3F%60%7B%7D%5E/:;=@[\\]|$%&+,~%C3%A9"},
      {url::EncodeSet::kUserinfo,
       "%01%20%22%23'%3C%3E%3F%60%7B%7D%5E%2F%3A%3B%3D%40%5B%5C%5D%7C$%&+,~%C3%A9"},
      {url::EncodeSet::kComponent,
       "%01%20%22%23'%3C%3E%3F%60%7B%7D%5E%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C~%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url::percent_encode(sample, c.set), c.encoded) << int(c.set);
  }
  EXPECT_EQ(url::percent_encode("a\xFF"
                                "b",
                                url::EncodeSet::kPath),
            "a%EF%BF%BDb");
  EXPECT_EQ(url::percent_decode("%41%4a%zz%4%"), "AJ%zz%4%");
  EXPECT_EQ(url::percent_decode("%C3%A9%00"), std::string("\xC3\xA9\0", 3));
}

// Whatever bytes come in, parsing ends, and a URL that parsed parses again to itself.
TEST(UrlRobustness, ArbitraryBytesRoundTrip) {
  const std::string alphabet[] = {
      "/",    "\\",       ":",    "@",        "?",     "#",     "[",   "]",     ".",  "..", "%",
      "%2e",  "%41",      "a",    "Z",        "0",     "9",     "x",   "0x",    " ",  "\t", "\x01",
      "\x7f", "\xC3\xA9", "\xFF", "\xE2\x80", "file:", "http:", "sc:", "blob:", "C|", "::", "|"};
  std::mt19937 rng(12345);
  const auto base = url::parse("http://user:pw@example.com:8080/a/b?q#f");
  const auto file_base = url::parse("file:///C:/dir/file");
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    const int parts = 1 + int(rng() % 12);
    for (int p = 0; p < parts; ++p) input += alphabet[rng() % std::size(alphabet)];
    const url::Url* bases[] = {nullptr, &*base, &*file_base};
    for (const url::Url* b : bases) {
      auto u = url::parse(input, b);
      if (!u) continue;
      const std::string href = u->href();
      auto again = url::parse(href);
      ASSERT_TRUE(again) << "href " << href << " of input " << input << " does not parse";
      EXPECT_EQ(again->href(), href) << "input " << input;
    }
  }
}

}  // namespace
