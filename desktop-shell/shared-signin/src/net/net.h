// The shared sign-in's record, Secret Service store, device lock, sign-out stamp and
// HTTPS calls. Every blocking call here blocks only its own thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/result.h"

namespace shared_signin {

// ---- record and secret store ------------------------------------------------------------

// Always valid in memory: made only by make_shared_record or read by parse_shared_record.
struct SharedRecord {
  uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  int64_t updated_at = 0;
};

// The names that select the one Secret Service item of the record.
struct VaultNames {
  std::string service;
  std::string user;
};

// The item as it is written: its four attributes and its label.
struct VaultEntry {
  std::map<std::string, std::string> attributes;
  std::string label;
};

VaultNames vault_names();
support::Result<VaultEntry> open_vault(const VaultNames& names);

// A record, no record (nothing stored or unreadable text), or a store error.
support::Result<std::optional<SharedRecord>> load_shared_record(const VaultNames& names);
support::Status<> vault_write(const VaultNames& names, std::string_view text);
// Nothing stored counts as done.
support::Status<> vault_delete(const VaultNames& names);

std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token);
std::string shared_record_json(const SharedRecord& record);
bool token_has_bad_char(std::string_view bytes);
// The strict record reader followed by the record rules; none on any failure.
std::optional<SharedRecord> parse_shared_record(std::string_view text);

// ---- sign-in directory, device lock, sign-out stamp -------------------------------------

struct LockError {
  enum class Kind { timeout, io };
  Kind kind;
  std::string text;
};

// The guard of a held device.lock. While armed it keeps the file's modification time
// fresh for a while, so a long but live hold is not taken for stale; dropping an armed
// guard releases it.
class DeviceLock {
 public:
  struct Held;
  explicit DeviceLock(std::unique_ptr<Held> held);
  DeviceLock(DeviceLock&&) noexcept;
  DeviceLock& operator=(DeviceLock&&) noexcept;
  ~DeviceLock();

  const std::string& path() const;
  bool armed() const;
  void release();

 private:
  std::unique_ptr<Held> held_;
};

support::Result<DeviceLock, LockError> acquire_device_lock(const std::string& dir,
                                                           std::chrono::nanoseconds timeout);
void release_device_lock(DeviceLock& lock);

// 0 on any failure; read without following a link.
int64_t read_signed_out_at(const std::string& dir);
// The stamp text rule: Unicode white space around an optionally signed decimal.
int64_t parse_signed_out_at(std::string_view text);
// The stamp line, written in place; failures are ignored as the callers ignore them.
void write_signed_out_at(const std::string& dir, int64_t stamp);

int64_t now_ms();
int64_t epoch_ms(const timespec& wall);

// Creates a directory and its missing parents with 0777 before the umask.
support::Status<> make_dirs(const std::string& dir);

// ---- HTTP -------------------------------------------------------------------------------

enum class NetErrorKind { rejected, unavailable, bad_reply };

struct ClientSettings {
  std::optional<std::string> user_agent;
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Bounds the wait for the response head, and separately the body read after it.
  std::chrono::milliseconds request_timeout{30000};
};

// A response whose head arrived. Its body is read only when the status is 2xx and the
// caller asked for it.
struct HttpResponse {
  long status = 0;
  std::string body;
  bool body_complete = false;
};

enum class BodyMode { read, skip };

// A blocking HTTPS client with one background thread that does the network work.
class HttpClient {
 public:
  struct Worker;
  static support::Result<std::unique_ptr<HttpClient>> build(const ClientSettings& settings);
  ~HttpClient();

  const ClientSettings& settings() const { return settings_; }

  // POST `body` as JSON to `url`. A failure to form or send the request, or no head in
  // time, is an error (its text never holds a header value).
  support::Result<HttpResponse> post(const std::string& url, const std::string& body,
                                     const std::optional<std::string>& bearer, BodyMode mode);

 private:
  HttpClient(ClientSettings settings, std::unique_ptr<Worker> worker);
  ClientSettings settings_;
  std::unique_ptr<Worker> worker_;
};

// The sign-in client (User-Agent, 4 s connect, 8 s limits), or the plain fallback.
std::unique_ptr<HttpClient> signin_client();

// A member value of a request body: a text or a literal true/false.
using BodyValue = std::variant<std::string, bool>;
// The compact JSON object of the request form: keys in byte order, no white space.
std::string request_body(const std::map<std::string, BodyValue>& members);
// A JSON string with the escapes of the request form.
std::string json_string(std::string_view text);

// POST one sign-in request: origin + path, the request form, an optional bearer token.
support::Result<HttpResponse, NetErrorKind> send_signin_request(
    HttpClient& client, std::string_view path, const std::map<std::string, BodyValue>& body,
    const std::optional<std::string>& bearer = std::nullopt, BodyMode mode = BodyMode::read);

// Classifies a response that arrived and parses its body as one JSON value.
support::Result<nlohmann::json, NetErrorKind> read_json_reply(HttpResponse response);

// send_signin_request followed by read_json_reply.
support::Result<nlohmann::json, NetErrorKind> call_signin_json(
    HttpClient& client, std::string_view path, const std::map<std::string, BodyValue>& body,
    const std::optional<std::string>& bearer = std::nullopt);

struct SsoSession {
  std::string user_id;
  std::string token;
  std::string refresh_token;
};

support::Result<std::string, NetErrorKind> request_ticket(HttpClient& client,
                                                          const std::string& access_token);
support::Result<SsoSession, NetErrorKind> exchange_ticket(HttpClient& client,
                                                          const std::string& ticket);

// ---- sign-in context and outcomes -------------------------------------------------------

struct SigninContext {
  VaultNames vault_names;
  std::string dir;
  std::chrono::nanoseconds lock_timeout;
  std::unique_ptr<HttpClient> client;
};

// A fresh context for one use: entry names, the directory, 3 s lock time-out, a new client.
SigninContext signin_context(std::string dir);

struct SigninError {
  enum class Kind { busy, refused, no_vault, other };
  Kind kind;
  std::string text;  // the word of `other`
};

SigninError signin_error(SigninError::Kind kind);
SigninError signin_error(NetErrorKind kind);
std::string signin_error_word(const SigninError& error);

// Under the device lock: tell the server (when a record is stored), delete the record,
// write a newer stamp. True when a valid record was stored.
support::Result<bool, SigninError> sign_out_everywhere(SigninContext& context);

}  // namespace shared_signin
