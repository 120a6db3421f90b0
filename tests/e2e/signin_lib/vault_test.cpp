// The record store against gnome-keyring on the sandbox's private session bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "desktop-shell/shared-signin/src/net/net.h"
#include "keyring.h"

namespace shared_signin {
namespace {

using testing::plant_item;
using testing::stored_items;

// Runs the record store's load, write and delete calls against a real Secret Service, planting
// items with plant_item and reading the keyring back with stored_items. A load ends in one of
// three ways: an error, success without a record, or success with one, and the tests keep the
// first two apart. Several tests count the items that match ours() and some leave items behind, so
// a test needs a keyring without matching items when it starts.
const std::string kToken = "rt-0123456789abcdef";

// The JSON is joined without escaping, so neither argument may hold a quote or a backslash. The
// fixed updated_at of 5 is what the load test expects back.
std::string record_text(const std::string& user, const std::string& token) {
  return "{\"v\":1,\"user_id\":\"" + user + "\",\"refresh_token\":\"" + token +
         "\",\"updated_at\":5}";
}

// The target is left out on purpose: a Secret Service search returns items that have at least the
// given attributes, so this finds items with and without one.
std::map<std::string, std::string> ours() {
  VaultNames names = vault_names();
  return {{"service", names.service}, {"username", names.user}};
}

// The attributes the library wrote, less the schema name the keyring itself adds to
// items created without one.
std::map<std::string, std::string> written(std::map<std::string, std::string> attributes) {
  auto schema = attributes.find("xdg:schema");
  // Just the generic name is dropped. Another schema name stays in the map and makes the
  // comparison with the expected attributes fail.
  if (schema != attributes.end() && schema->second == "org.freedesktop.Secret.Generic")
    attributes.erase(schema);
  return attributes;
}

std::map<std::string, std::string> ours_with(std::map<std::string, std::string> extra) {
  auto attributes = ours();
  // merge adds the keys that are missing, so on a clash the value from ours() stays. It moves
  // entries out of extra, which is why that is taken by value.
  attributes.merge(extra);
  return attributes;
}

TEST(Vault, NothingStored) {
  auto loaded = load_shared_record(vault_names());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  // Deleting when nothing is stored counts as success, so a caller need not look first.
  EXPECT_TRUE(vault_delete(vault_names()));
  EXPECT_TRUE(stored_items(ours()).empty());
}

TEST(Vault, WriteCreatesOneItemThenReplacesItsSecret) {
  VaultNames names = vault_names();
  ASSERT_TRUE(vault_write(names, record_text("first", kToken)));
  auto items = stored_items(ours());
  ASSERT_EQ(items.size(), 1u);
  // The expected attributes and label come from the library's own description of the entry, so the
  // test holds no second copy of them.
  auto entry = open_vault(names);
  ASSERT_TRUE(entry);
  EXPECT_EQ(written(items[0].attributes), entry->attributes);  // exactly the four
  EXPECT_EQ(items[0].label, entry->label);
  EXPECT_EQ(items[0].content_type, "text/plain");
  EXPECT_TRUE(items[0].secret == record_text("first", kToken));

  ASSERT_TRUE(vault_write(names, record_text("second", kToken)));
  items = stored_items(ours());
  // The second write must reuse the item. A second one with the same attributes would make later
  // loads, writes and deletes fail, as the two-match test shows.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].secret == record_text("second", kToken));
  EXPECT_EQ(written(items[0].attributes), entry->attributes);
  EXPECT_EQ(items[0].label, entry->label);

  auto loaded = load_shared_record(names);
  ASSERT_TRUE(loaded);
  // The outer check says the store could be read, this one that it held a usable record.
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->user_id, "second");
  EXPECT_EQ((*loaded)->updated_at, 5);

  ASSERT_TRUE(vault_delete(names));
  EXPECT_TRUE(stored_items(ours()).empty());
  EXPECT_TRUE(vault_delete(names));
}

TEST(Vault, TwoMatchesFailEveryOperationAndChangeNothing) {
  // Both items carry identical attributes, so the store has no ground for choosing one of them.
  plant_item(ours_with({{"target", "default"}}), record_text("one", kToken));
  plant_item(ours_with({{"target", "default"}}), record_text("two", kToken));
  EXPECT_FALSE(load_shared_record(vault_names()));
  EXPECT_FALSE(vault_write(vault_names(), record_text("three", kToken)));
  EXPECT_FALSE(vault_delete(vault_names()));
  auto items = stored_items(ours());
  ASSERT_EQ(items.size(), 2u);
  // A set, because the keyring promises no order for the items it returns. The size check above
  // has to come first, as both are read by index.
  std::set<std::string> secrets = {items[0].secret, items[1].secret};
  EXPECT_TRUE(secrets ==
              std::set<std::string>({record_text("one", kToken), record_text("two", kToken)}));
}

TEST(Vault, ItemWithoutTargetInTheDefaultCollectionIsFound) {
  // As another platform application may write it: no target, a schema name of its own.
  plant_item(ours_with({{"xdg:schema", "org.example.Other"}}), record_text("other", kToken));
  auto loaded = load_shared_record(vault_names());
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->user_id, "other");

  ASSERT_TRUE(vault_write(vault_names(), record_text("mine", kToken)));
  auto items = stored_items(ours());
  // The write went into the item found, not into a new one beside it.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].secret == record_text("mine", kToken));
  EXPECT_EQ(items[0].attributes.count("target"), 0u);  // kept its attributes and label
  EXPECT_EQ(items[0].label, "planted");

  ASSERT_TRUE(vault_delete(vault_names()));
  EXPECT_TRUE(stored_items(ours()).empty());
}

TEST(Vault, OtherUsersAndServicesAreNotOurs) {
  // One item differs from ours in the user name, the next in the service; a match on either
  // attribute alone would pick up one of them.
  plant_item({{"service", vault_names().service}, {"username", "someone"}, {"target", "default"}},
             record_text("a", kToken));
  plant_item({{"service", "org.example.other"}, {"username", "shared"}, {"target", "default"}},
             record_text("b", kToken));
  auto loaded = load_shared_record(vault_names());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  EXPECT_TRUE(vault_delete(vault_names()));
  // Searched by target alone, so both foreign items are counted after the delete.
  EXPECT_EQ(stored_items({{"target", "default"}}).size(), 2u);
}

TEST(Vault, NonUtf8SecretIsAStoreError) {
  // The bytes 0xff and 0xfe occur in no valid UTF-8 text.
  plant_item(ours_with({{"target", "default"}}), "{\"v\":1,\"user_id\":\"\xff\xfe\"}");
  auto loaded = load_shared_record(vault_names());
  EXPECT_FALSE(loaded) << "a non-UTF-8 secret must not read as no record";
}

TEST(Vault, UnreadableTextIsNoRecordAndStaysUntilDeleted) {
  // Text that is not JSON, a user id with a dot and a five-character token all read as no record,
  // unlike the non-UTF-8 secret, which is an error.
  for (const std::string& text :
       {std::string("not json"), record_text("bad.id", kToken), record_text("u", "short")}) {
    plant_item(ours_with({{"target", "default"}}), text);
    auto loaded = load_shared_record(vault_names());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->has_value());
    auto items = stored_items(ours());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].secret == text);
    // This also clears the way for the next pass, which would otherwise find two matching items.
    ASSERT_TRUE(vault_delete(vault_names()));
    EXPECT_TRUE(stored_items(ours()).empty());
  }
}

TEST(Vault, LockedItemWhoseUnlockCannotBeShownIsAnError) {
  plant_item(ours_with({{"target", "default"}}), record_text("locked", kToken));
  SecretService* service = testing::open_test_service();
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  // A one-element list built on the stack: data, next, previous. There is no list node to free,
  // just the collection itself.
  GList objects = {collection, nullptr, nullptr};
  // At least one object must really have been locked, or the failures expected below would not be
  // about a lock.
  ASSERT_GE(secret_service_lock_sync(service, &objects, nullptr, nullptr, &error), 1);
  // The sandbox's keyring has no display, so its unlock prompt fails at once.
  EXPECT_FALSE(load_shared_record(vault_names()));
  // Deletion fails as well, so a locked record is not reported as removed.
  EXPECT_FALSE(vault_delete(vault_names()));
  g_object_unref(collection);
  g_object_unref(service);
}

// The parameter is the bus address to use, with a null pointer meaning that the variable is unset.
struct NoBus : ::testing::TestWithParam<const char*> {};

TEST_P(NoBus, EveryOperationIsAStoreError) {
  // Before anything in this process has opened the session bus.
  if (GetParam() == nullptr) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");  // no display: no bus can be autolaunched either
  } else {
    setenv("DBUS_SESSION_BUS_ADDRESS", GetParam(), 1);
  }
  EXPECT_FALSE(load_shared_record(vault_names()));
  EXPECT_FALSE(vault_write(vault_names(), record_text("u", kToken)));
  EXPECT_FALSE(vault_delete(vault_names()));
}

// The two cases are no address at all and an address whose socket does not exist.
INSTANTIATE_TEST_SUITE_P(Sandbox, NoBus, ::testing::Values(nullptr, "unix:path=/nonexistent/bus"));

}  // namespace
}  // namespace shared_signin
