// The Secret Service item that holds the shared record, reached through libsecret.
// Each operation opens its own service proxy and its own encrypted session: nothing is
// cached between operations (libsecret still shares the process's one bus connection).
#include <libsecret/secret.h>

#include <cstring>
#include <vector>

#include "desktop-shell/shared-signin/src/net/internal.h"
#include "desktop-shell/shared-signin/src/url/url.h"

namespace shared_signin {
namespace {

constexpr const char* kAlgorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";
constexpr const char* kTarget = "default";
constexpr const char* kClientName = "zelto-shared-signin";
constexpr const char* kClientVersion = "0.1.0";

template <class T>
struct GObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObj = std::unique_ptr<T, GObjectUnref<T>>;

struct HashTableUnref {
  void operator()(GHashTable* t) const {
    if (t) g_hash_table_unref(t);
  }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
  void operator()(SecretValue* v) const {
    if (v) secret_value_unref(v);
  }
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// Takes over a GError and gives its message.
std::string take_error(GError* error, const char* fallback) {
  if (!error) return fallback;
  std::string text = error->message ? error->message : fallback;
  g_error_free(error);
  return text;
}

Attributes make_attributes(const std::map<std::string, std::string>& pairs) {
  Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  for (const auto& [key, value] : pairs)
    g_hash_table_insert(table.get(), g_strdup(key.c_str()), g_strdup(value.c_str()));
  return table;
}

// A fresh, non-cached service proxy with a session that must not have fallen back to plain.
support::Result<GObj<SecretService>> open_service() {
  GError* error = nullptr;
  GObj<SecretService> service(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!service) return support::fail(take_error(error, "secret service unavailable"));
  const gchar* algorithm = secret_service_get_session_algorithms(service.get());
  if (algorithm == nullptr || std::strcmp(algorithm, kAlgorithm) != 0)
    return support::fail("secret service offers no encrypted session");
  return service;
}

using Items = std::vector<GObj<SecretItem>>;

Items take_items(GList* list) {
  Items items;
  for (GList* l = list; l != nullptr; l = l->next) items.emplace_back(SECRET_ITEM(l->data));
  g_list_free(list);
  return items;
}

// The default collection, or none when the service has no "default" alias.
support::Result<GObj<SecretCollection>> default_collection(SecretService* service) {
  GError* error = nullptr;
  GObj<SecretCollection> collection(secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  if (error) return support::fail(take_error(error, "reading the default collection failed"));
  return collection;
}

support::Status<> unlock(SecretService* service, gpointer object) {
  GList objects = {object, nullptr, nullptr};
  GList* unlocked = nullptr;
  GError* error = nullptr;
  gint count = secret_service_unlock_sync(service, &objects, nullptr, &unlocked, &error);
  g_list_free_full(unlocked, g_object_unref);
  if (error) return support::fail(take_error(error, "unlocking failed"));
  if (count < 1) return support::fail("unlocking was dismissed");
  return support::ok_status();
}

// The service-wide search with all three attributes, then the default collection by
// service and user alone (items written without a target). More than one is an error.
support::Result<std::optional<GObj<SecretItem>>> find_item(SecretService* service,
                                                           const VaultNames& names) {
  GError* error = nullptr;
  Attributes full =
      make_attributes({{"target", kTarget}, {"service", names.service}, {"username", names.user}});
  Items found = take_items(
      secret_service_search_sync(service, nullptr, full.get(), SECRET_SEARCH_ALL, nullptr, &error));
  if (error) return support::fail(take_error(error, "searching the secret service failed"));

  if (found.empty()) {
    auto collection = default_collection(service);
    if (!collection) return support::fail(collection.error());
    if (*collection) {
      Attributes partial = make_attributes({{"service", names.service}, {"username", names.user}});
      found = take_items(secret_collection_search_sync(collection->get(), nullptr, partial.get(),
                                                       SECRET_SEARCH_ALL, nullptr, &error));
      if (error) return support::fail(take_error(error, "searching the default collection failed"));
    }
  }
  if (found.empty()) return std::optional<GObj<SecretItem>>();
  if (found.size() > 1) return support::fail("more than one secret service item matches");

  GObj<SecretItem> item = std::move(found.front());
  if (secret_item_get_locked(item.get())) {
    if (auto unlocked = unlock(service, item.get()); !unlocked)
      return support::fail(unlocked.error());
  }
  return std::optional<GObj<SecretItem>>(std::move(item));
}

support::Result<std::string> read_secret(SecretItem* item) {
  GError* error = nullptr;
  if (!secret_item_load_secret_sync(item, nullptr, &error))
    return support::fail(take_error(error, "reading the secret failed"));
  Value value(secret_item_get_secret(item));
  if (!value) return support::fail("the item holds no secret");
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  std::string text(bytes ? bytes : "", bytes ? length : 0);
  if (!is_utf8(text)) return support::fail("the stored secret is not UTF-8 text");
  return text;
}

// The default collection, created when missing, unlocked when locked.
support::Result<GObj<SecretCollection>> writable_collection(SecretService* service) {
  auto found = default_collection(service);
  if (!found) return support::fail(found.error());
  GObj<SecretCollection> collection = std::move(*found);
  if (!collection) {
    GError* error = nullptr;
    collection.reset(secret_collection_create_sync(service, "default", SECRET_COLLECTION_DEFAULT,
                                                   SECRET_COLLECTION_CREATE_NONE, nullptr, &error));
    if (!collection)
      return support::fail(take_error(error, "creating the default collection failed"));
  }
  if (secret_collection_get_locked(collection.get())) {
    if (auto unlocked = unlock(service, collection.get()); !unlocked)
      return support::fail(unlocked.error());
  }
  return collection;
}

}  // namespace

support::Result<VaultEntry> open_vault(const VaultNames& names) {
  VaultEntry entry;
  entry.attributes = {{"application", std::string(kClientName) + " " + kClientVersion},
                      {"service", names.service},
                      {"target", kTarget},
                      {"username", names.user}};
  entry.label = names.user + "@" + names.service + ":" + kTarget + " (" + kClientName + " " +
                kClientVersion + ")";
  return entry;
}

namespace {

// What every store operation starts from: the entry, a fresh service with its session, and
// the one matching item if there is one.
struct Located {
  VaultEntry entry;
  GObj<SecretService> service;
  std::optional<GObj<SecretItem>> item;
};

support::Result<Located> locate(const VaultNames& names) {
  auto entry = open_vault(names);
  if (!entry) return support::fail(entry.error());
  auto service = open_service();
  if (!service) return support::fail(service.error());
  auto item = find_item(service->get(), names);
  if (!item) return support::fail(item.error());
  return Located{std::move(*entry), std::move(*service), std::move(*item)};
}

}  // namespace

support::Result<std::optional<SharedRecord>> load_shared_record(const VaultNames& names) {
  auto found = locate(names);
  if (!found) return support::fail(found.error());
  if (!found->item) return std::optional<SharedRecord>();
  auto text = read_secret(found->item->get());
  if (!text) return support::fail(text.error());
  return parse_shared_record(*text);
}

support::Status<> vault_write(const VaultNames& names, std::string_view text) {
  auto found = locate(names);
  if (!found) return support::fail(found.error());
  Value value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  GError* error = nullptr;
  if (found->item) {
    if (!secret_item_set_secret_sync(found->item->get(), value.get(), nullptr, &error))
      return support::fail(take_error(error, "replacing the secret failed"));
    return support::ok_status();
  }
  auto collection = writable_collection(found->service.get());
  if (!collection) return support::fail(collection.error());
  Attributes attributes = make_attributes(found->entry.attributes);
  GObj<SecretItem> created(secret_item_create_sync(collection->get(), nullptr, attributes.get(),
                                                   found->entry.label.c_str(), value.get(),
                                                   SECRET_ITEM_CREATE_REPLACE, nullptr, &error));
  if (!created) return support::fail(take_error(error, "creating the item failed"));
  return support::ok_status();
}

support::Status<> vault_delete(const VaultNames& names) {
  auto found = locate(names);
  if (!found) return support::fail(found.error());
  if (!found->item) return support::ok_status();
  GError* error = nullptr;
  if (!secret_item_delete_sync(found->item->get(), nullptr, &error))
    return support::fail(take_error(error, "deleting the item failed"));
  return support::ok_status();
}

}  // namespace shared_signin
