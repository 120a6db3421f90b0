// Direct access to the sandbox's keyring, to plant items and to look at what the library
// left there.
#pragma once

#include <libsecret/secret.h>

#include <map>
#include <string>
#include <vector>

namespace shared_signin::testing {

// A plain copy of one keyring item, which stays valid after the libsecret objects are released.
struct StoredItem {
  std::map<std::string, std::string> attributes;
  std::string label;
  std::string secret;
  std::string content_type;
};

// The table owns its strings: keys and values are duplicated on the way in and released by g_free.
// The caller drops the table with g_hash_table_unref.
inline GHashTable* attribute_table(const std::map<std::string, std::string>& pairs) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (const auto& [k, v] : pairs)
    g_hash_table_insert(table, g_strdup(k.c_str()), g_strdup(v.c_str()));
  return table;
}

// Never returns null, because g_error aborts the process. The caller owns the reference. The open
// session is what secrets are transferred through.
inline SecretService* open_test_service() {
  GError* error = nullptr;
  SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                    SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!service) g_error("keyring: %s", error->message);
  return service;
}

// Creates an item in the default collection, never replacing one.
inline void plant_item(const std::map<std::string, std::string>& attributes,
                       const std::string& secret, const std::string& label = "planted") {
  SecretService* service = open_test_service();
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  if (!collection) g_error("keyring: no default collection");
  GHashTable* table = attribute_table(attributes);
  // The size is passed along, so a secret with a NUL inside is stored whole.
  SecretValue* value =
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  SecretItem* item = secret_item_create_sync(collection, nullptr, table, label.c_str(), value,
                                             SECRET_ITEM_CREATE_NONE, nullptr, &error);
  if (!item) g_error("keyring: %s", error->message);
  g_object_unref(item);
  secret_value_unref(value);
  g_hash_table_unref(table);
  g_object_unref(collection);
  g_object_unref(service);
}

// Every item of any collection whose attributes include these.
inline std::vector<StoredItem> stored_items(const std::map<std::string, std::string>& attributes) {
  SecretService* service = open_test_service();
  GError* error = nullptr;
  GHashTable* table = attribute_table(attributes);
  // Without SECRET_SEARCH_ALL only one match would come back, and without
  // SECRET_SEARCH_LOAD_SECRETS the items would arrive without their secret values.
  GList* found = secret_service_search_sync(
      service, nullptr, table,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                     SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error);
  // Tests the error and not the list, because an empty GList is also null: no match is a valid
  // result and gives an empty vector.
  if (error) g_error("keyring: %s", error->message);
  std::vector<StoredItem> items;
  for (GList* l = found; l; l = l->next) {
    SecretItem* item = SECRET_ITEM(l->data);
    StoredItem stored;
    GHashTable* attrs = secret_item_get_attributes(item);
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init(&iter, attrs);
    while (g_hash_table_iter_next(&iter, &key, &value))
      stored.attributes[static_cast<char*>(key)] = static_cast<char*>(value);
    g_hash_table_unref(attrs);
    gchar* label = secret_item_get_label(item);
    stored.label = label ? label : "";
    g_free(label);
    // An item with no loaded secret is still listed, with secret and content_type left empty.
    if (SecretValue* secret = secret_item_get_secret(item)) {
      gsize length = 0;
      const gchar* bytes = secret_value_get(secret, &length);
      // Copied by length, and before the unref below, since bytes belongs to the secret value.
      stored.secret.assign(bytes, length);
      stored.content_type = secret_value_get_content_type(secret);
      secret_value_unref(secret);
    }
    items.push_back(std::move(stored));
  }
  // Releases the list together with the reference it holds on each item.
  g_list_free_full(found, g_object_unref);
  g_hash_table_unref(table);
  g_object_unref(service);
  return items;
}

}  // namespace shared_signin::testing
