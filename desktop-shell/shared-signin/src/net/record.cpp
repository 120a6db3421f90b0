// The shared record's rules and its stored JSON text.
#include "build_settings.h"
#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {
namespace {

bool id_char(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
         b == '-';
}

bool valid_user_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!id_char(static_cast<unsigned char>(c))) return false;
  return true;
}

bool valid_refresh_token(std::string_view token) {
  return token.size() >= 16 && token.size() <= 4096 && !token_has_bad_char(token);
}

}  // namespace

VaultNames vault_names() {
  return VaultNames{settings::kSigninService, "shared"};
}

bool token_has_bad_char(std::string_view bytes) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    bool allowed = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                   b == '+' || b == '-' || b == '.' || b == '/' || b == '=' || b == '_' || b == '~';
    if (!allowed) return true;
  }
  return false;
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token) {
  if (!valid_user_id(user_id) || !valid_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

bool record_rules_hold(const SharedRecord& record) {
  return record.v == 1 && valid_user_id(record.user_id) &&
         valid_refresh_token(record.refresh_token);
}

std::string shared_record_json(const SharedRecord& record) {
  return "{\"v\":" + std::to_string(record.v) + ",\"user_id\":" + json_string(record.user_id) +
         ",\"refresh_token\":" + json_string(record.refresh_token) +
         ",\"updated_at\":" + std::to_string(record.updated_at) + "}";
}

}  // namespace shared_signin
