// The API setters, with cases taken from the standard's own examples and rules.
#include <gtest/gtest.h>

#include <string>

#include "support/url/url.h"

namespace {

enum class Part {
  kProtocol,
  kUsername,
  kPassword,
  kHost,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash
};

void set(url::Url& u, Part part, std::string_view value) {
  switch (part) {
    case Part::kProtocol:
      return u.set_protocol(value);
    case Part::kUsername:
      return u.set_username(value);
    case Part::kPassword:
      return u.set_password(value);
    case Part::kHost:
      return u.set_host(value);
    case Part::kHostname:
      return u.set_hostname(value);
    case Part::kPort:
      return u.set_port(value);
    case Part::kPathname:
      return u.set_pathname(value);
    case Part::kSearch:
      return u.set_search(value);
    case Part::kHash:
      return u.set_hash(value);
  }
}

struct Case {
  const char* href;
  Part part;
  std::string value;
  const char* expected;  // the href afterwards
};

TEST(UrlSetters, Table) {
  const Case cases[] = {
      // protocol: special and non-special never trade places; file has no credentials/port.
      {"a://example.net", Part::kProtocol, "b", "b://example.net"},
      {"http://example.net", Part::kProtocol, "ws", "ws://example.net/"},
      {"https://example.net:80/", Part::kProtocol, "http", "http://example.net/"},
      {"http://example.net", Part::kProtocol, "https:foo : bar", "https://example.net/"},
      {"http://example.net", Part::kProtocol, "b", "http://example.net/"},
      {"mailto:me@example.net", Part::kProtocol, "http", "mailto:me@example.net"},
      {"http://test@example.net", Part::kProtocol, "file", "http://test@example.net/"},
      {"https://example.net:1234", Part::kProtocol, "file", "https://example.net:1234/"},
      {"file://localhost/", Part::kProtocol, "http", "file:///"},
      {"http://example.net", Part::kProtocol, "", "http://example.net/"},
      {"http://example.net", Part::kProtocol, "h ttp", "http://example.net/"},
      // username and password: userinfo encoding; not where there is no real host.
      {"http://example.net", Part::kUsername, "me", "http://me@example.net/"},
      {"http://:secret@example.net", Part::kUsername, "me", "http://me:secret@example.net/"},
      {"http://me@example.net", Part::kUsername, "", "http://example.net/"},
      {"http://example.net", Part::kUsername, "a:b@c/d \xC3\xA9",
       "http://a%3Ab%40c%2Fd%20%C3%A9@example.net/"},
      {"file:///home/you/index.html", Part::kUsername, "me", "file:///home/you/index.html"},
      {"unix:/run/foo.socket", Part::kUsername, "me", "unix:/run/foo.socket"},
      {"http://example.net", Part::kPassword, "secret", "http://:secret@example.net/"},
      {"http://me:secret@example.net", Part::kPassword, "", "http://me@example.net/"},
      {"sc:///x", Part::kPassword, "p", "sc:///x"},
      // host: a port in the value is taken; a bad port still leaves the new host.
      {"http://example.net", Part::kHost, "example.com:8080", "http://example.com:8080/"},
      {"http://example.net:8080", Part::kHost, "example.com", "http://example.com:8080/"},
      {"http://example.net:8080", Part::kHost, "example.com:", "http://example.com:8080/"},
      {"http://example.net", Part::kHost, "example.com:65536", "http://example.com/"},
      {"http://example.net/path", Part::kHost, "example.com?stuff", "http://example.com/path"},
      {"http://example.net", Part::kHost, "[::0:01]", "http://[::1]/"},
      {"http://example.net", Part::kHost, "0x7F000001:8080", "http://127.0.0.1:8080/"},
      {"http://example.net", Part::kHost, "", "http://example.net/"},
      {"http://example.net", Part::kHost, "exa mple", "http://example.net/"},
      {"sc://x/", Part::kHost, "", "sc:///"},
      {"sc://x/", Part::kHost, std::string("\0", 1), "sc://x/"},
      {"sc://user@x/", Part::kHost, "", "sc://user@x/"},
      {"mailto:me@example.net", Part::kHost, "example.com", "mailto:me@example.net"},
      {"file://y/", Part::kHost, "loc%41lhost", "file:///"},
      {"file://y/", Part::kHost, "x:123", "file://y/"},
      // hostname: a ":" is refused outright.
      {"http://example.net:8080", Part::kHostname, "example.com", "http://example.com:8080/"},
      {"http://example.net:8080", Part::kHostname, "example.com:80", "http://example.net:8080/"},
      {"http://example.net", Part::kHostname, "[::1]", "http://[::1]/"},
      // port: leading digits count, the default is dropped, overflow is refused.
      {"http://example.net", Part::kPort, "8080", "http://example.net:8080/"},
      {"http://example.net", Part::kPort, "8080stuff", "http://example.net:8080/"},
      {"http://example.net:8080", Part::kPort, "", "http://example.net/"},
      {"http://example.net:8080", Part::kPort, "80", "http://example.net/"},
      {"http://example.net:8080", Part::kPort, "randomstring", "http://example.net:8080/"},
      {"http://example.net:8080", Part::kPort, "65536", "http://example.net:8080/"},
      {"non-special://example.net:8080", Part::kPort, "65535", "non-special://example.net:65535"},
      {"file://test/", Part::kPort, "12", "file://test/"},
      // pathname: "?" and "#" are path content here; dot segments resolve.
      {"unix:/run/foo.socket?timeout=10", Part::kPathname, "/var/log/../run/bar.socket",
       "unix:/var/run/bar.socket?timeout=10"},
      {"https://example.net#nav", Part::kPathname, "home", "https://example.net/home#nav"},
      {"https://example.net#nav", Part::kPathname, "../home", "https://example.net/home#nav"},
      {"sc://example.net", Part::kPathname, "?", "sc://example.net/%3F"},
      {"sc://example.net", Part::kPathname, "#", "sc://example.net/%23"},
      {"file://monkey/", Part::kPathname, "\\\\", "file://monkey//"},
      {"non-spec:/", Part::kPathname, "//p", "non-spec:/.//p"},
      {"mailto:me@example.net", Part::kPathname, "/foo", "mailto:me@example.net"},
      // search: one leading "?" is dropped; "'" is encoded for special schemes only.
      {"https://example.net#nav", Part::kSearch, "lang=fr", "https://example.net/?lang=fr#nav"},
      {"https://example.net?lang=en-US#nav", Part::kSearch, "", "https://example.net/#nav"},
      {"https://example.net?lang=en-US#nav", Part::kSearch, "?", "https://example.net/?#nav"},
      {"https://example.net", Part::kSearch, "??a'#b", "https://example.net/??a%27%23b"},
      {"sc://example.net", Part::kSearch, "a'#b", "sc://example.net?a'%23b"},
      {"data:space ?query", Part::kSearch, "", "data:space%20"},
      // hash: one leading "#" is dropped; the fragment set applies.
      {"https://example.net", Part::kHash, "main", "https://example.net/#main"},
      {"https://example.net#nav", Part::kHash, "", "https://example.net/"},
      {"http://example.net", Part::kHash, "##a b`", "http://example.net/##a%20b%60"},
      {"javascript:alert(1)", Part::kHash, "castle", "javascript:alert(1)#castle"},
      {"data:space #hash", Part::kHash, "", "data:space%20"},
  };
  for (const auto& c : cases) {
    auto u = url::parse(c.href);
    ASSERT_TRUE(u) << c.href;
    set(*u, c.part, c.value);
    EXPECT_EQ(u->href(), c.expected) << c.href << " part " << int(c.part) << " value " << c.value;
    // Whatever a setter left must serialise to a URL that parses back to itself.
    auto again = url::parse(u->href());
    ASSERT_TRUE(again) << u->href();
    EXPECT_EQ(again->href(), u->href());
  }
}

TEST(UrlSetters, TabAndNewlineAreRemovedButSpacesKept) {
  auto u = url::parse("http://example.net/");
  ASSERT_TRUE(u);
  u->set_pathname(" a\tb\nc ");
  EXPECT_EQ(u->pathname(), "/%20abc%20");
  u->set_host("\texample.com\n");
  EXPECT_EQ(u->host_and_port(), "example.com");
}

}  // namespace
