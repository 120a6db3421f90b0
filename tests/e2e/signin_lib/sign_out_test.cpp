// Sign-out everywhere against the sandbox keyring and the fixture server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "desktop-shell/shared-signin/src/url/url.h"
#include "keyring.h"
#include "test_server.h"
#include "tests/fixtures/sandbox_env.h"

namespace shared_signin {
namespace {

using Clock = std::chrono::steady_clock;
using fixtures::Request;
using testing::plant_item;
using testing::stored_items;

// Calls sign_out_everywhere against a fixture server and the keyring, then checks what it leaves
// behind: the requests the server saw, the items still in the vault, and the signed-out-at stamp
// in the sign-in directory. The result has two layers: an error when the sign-out could not go
// ahead, otherwise a bool that is true when a valid record was found. Tests therefore assert the
// result itself before they look at the bool inside it.
const std::string kRefresh = "refresh-token-0123456789";

using testing::seconds_since;

std::unique_ptr<fixtures::FixtureServer> start_server() {
  auto started = testing::start_fixture_server();
  // A plain success answer to start from. Tests that need another status or a delay register the
  // same route again, and count on the later one being used.
  started->route("POST", "/api/auth/logout",
                 [](const Request&) { return fixtures::json_reply({}); });
  return started;
}

// The user name and target are spelled out here, not taken from the library, so a changed value
// there shows up as items that are not found.
std::map<std::string, std::string> ours() {
  return {{"service", vault_names().service}, {"username", "shared"}, {"target", "default"}};
}

void store_valid_record() {
  auto record = make_shared_record("user-7", kRefresh);
  // A failed ASSERT returns from this helper alone; the calling test is marked failed but runs on.
  ASSERT_TRUE(record);
  ASSERT_TRUE(vault_write(vault_names(), shared_record_json(*record)));
}

using fixtures::read_file;

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symlink at the path still counts as present.
  return lstat(path.c_str(), &st) == 0;
}

struct SignOut : ::testing::Test {
  // Members are initialised in the order they are declared, and both the stamp path and the
  // context are built from dir, so it has to stay first.
  std::string dir = signin_dir();
  std::string stamp_path = dir + "/signed-out-at";
  SigninContext context = signin_context(dir);

  // The stamp that was written, checked to be digits and one line feed.
  int64_t written_stamp() {
    std::string text = read_file(stamp_path);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The first character that is neither a digit nor a minus must be the last one: in "123\n"
    // that is index 3 of a size of 4.
    EXPECT_EQ(text.find_first_not_of("-0123456789"), text.size() - 1) << text;
    return parse_signed_out_at(text);
  }
};

TEST_F(SignOut, NothingStored) {
  auto server = start_server();
  // Taken before the call, so the stamp can be held between two readings of the same clock.
  int64_t before = now_ms();
  auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_TRUE(server->requests().empty());
  int64_t stamp = written_stamp();
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, now_ms());
  EXPECT_FALSE(exists(dir + "/device.lock"));
}

TEST_F(SignOut, InvalidItemIsDeletedWithoutACall) {
  auto server = start_server();
  plant_item(ours(), "{\"v\":2}");
  auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  // An unusable item gives the same answer as an empty vault, yet it is still removed.
  EXPECT_FALSE(*result);
  EXPECT_TRUE(server->requests().empty());
  EXPECT_TRUE(stored_items(ours()).empty());
  EXPECT_GT(written_stamp(), 0);
}

TEST_F(SignOut, ValidRecordTellsTheServerWhateverItAnswers) {
  for (int status : {200, 401, 500}) {
    // The server lives for one pass, which frees the port before the next pass starts its own.
    auto server = start_server();
    server->route("POST", "/api/auth/logout",
                  [status](const Request&) { return fixtures::json_reply({}, status); });
    store_valid_record();
    auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result) << status;
    EXPECT_TRUE(*result);
    auto seen = server->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/api/auth/logout");
    // Comparing inside EXPECT_TRUE keeps the token's text out of the failure output. The match is
    // byte for byte, so the order of the keys counts too.
    EXPECT_TRUE(seen[0].body == "{\"everywhere\":true,\"refreshToken\":\"" + kRefresh + "\"}");
    EXPECT_FALSE(seen[0].has_header("Authorization"));
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(stored_items(ours()).empty());
    EXPECT_GT(written_stamp(), 0);
  }
}

TEST_F(SignOut, UnreachableServerStillSignsOutLocally) {
  store_valid_record();  // nothing listens on port 443
  auto start = Clock::now();
  auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_LT(seconds_since(start), 9.0);
  EXPECT_TRUE(stored_items(ours()).empty());
  EXPECT_GT(written_stamp(), 0);
}

TEST_F(SignOut, SilentServerCostsAtMostTheRequestTimeout) {
  auto server = start_server();
  server->route("POST", "/api/auth/logout", [](const Request&) {
    fixtures::Reply r = fixtures::json_reply({});
    // Well past the 9.5 seconds allowed below, so the call passes by giving up on the answer, not
    // by receiving it.
    r.delay = std::chrono::seconds(20);
    return r;
  });
  store_valid_record();
  auto start = Clock::now();
  auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_LT(seconds_since(start), 9.5);
  EXPECT_TRUE(stored_items(ours()).empty());
}

TEST_F(SignOut, HeldLockIsBusyAndTouchesNothing) {
  auto server = start_server();
  store_valid_record();
  // The stream on the next line creates a file but no directories.
  ASSERT_TRUE(make_dirs(dir));
  std::ofstream(dir + "/device.lock") << "1\n";  // another process, working right now
  auto start = Clock::now();
  auto result = sign_out_everywhere(context);
  ASSERT_FALSE(result);
  EXPECT_EQ(signin_error_word(result.error()), "busy");
  // The call has to keep trying for the lock for at least three seconds before it reports busy.
  EXPECT_GE(seconds_since(start), 3.0);
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(stored_items(ours()).size(), 1u);
  EXPECT_FALSE(exists(stamp_path));
  EXPECT_EQ(read_file(dir + "/device.lock"), "1\n");
}

TEST_F(SignOut, NoSecretServiceIsNoVault) {
  // Set before the call, because GLib shares one session bus connection per process and reads the
  // address when it opens it.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  auto server = start_server();
  auto result = sign_out_everywhere(context);
  ASSERT_FALSE(result);
  EXPECT_EQ(signin_error_word(result.error()), "no-vault");
  EXPECT_TRUE(server->requests().empty());
  EXPECT_FALSE(exists(stamp_path));
  EXPECT_FALSE(exists(dir + "/device.lock"));
}

TEST_F(SignOut, StampAlwaysGrows) {
  auto server = start_server();
  // A stamp ahead of the clock: the next one is one above it.
  int64_t ahead = now_ms() + 3600 * 1000;
  ASSERT_TRUE(make_dirs(dir));
  write_signed_out_at(dir, ahead);
  ASSERT_TRUE(sign_out_everywhere(context));
  EXPECT_EQ(written_stamp(), ahead + 1);

  // Back to back, as fast as they go: each one above the one before it.
  std::remove(stamp_path.c_str());
  ASSERT_TRUE(sign_out_everywhere(context));
  int64_t first = written_stamp();
  ASSERT_TRUE(sign_out_everywhere(context));
  int64_t second = written_stamp();
  EXPECT_GT(second, first);
  // Two calls can fall in one millisecond: with first at 1000 and the clock still at 1000, second
  // is 1001, which first + 1 allows.
  EXPECT_LE(second, std::max(now_ms(), first + 1));

  // The largest stamp there is stays put instead of wrapping round.
  write_signed_out_at(dir, INT64_MAX);
  ASSERT_TRUE(sign_out_everywhere(context));
  EXPECT_EQ(written_stamp(), INT64_MAX);
}

}  // namespace
}  // namespace shared_signin
