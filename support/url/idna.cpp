// Domain to ASCII: UTS #46 through ICU with the URL Standard's options, beStrict false.
#include <unicode/uidna.h>

#include <cstdlib>

#include "support/url/url_internal.h"

namespace url {
namespace {

// Opened once; ICU's UIDNA is immutable after opening and safe to share between threads.
const UIDNA* uts46() {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    if (U_FAILURE(status)) std::abort();  // ICU without its IDNA data cannot serve at all
    return opened;
  }();
  return idna;
}

// CheckHyphens and VerifyDnsLength are off: these errors do not count.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool needs_uts46(std::string_view domain) {
  for (size_t i = 0; i < domain.size(); ++i) {
    const auto c = static_cast<unsigned char>(domain[i]);
    if (c >= 0x80) return true;
    if ((i == 0 || domain[i - 1] == '.') && domain.size() - i >= 4 && (domain[i] | 0x20) == 'x' &&
        (domain[i + 1] | 0x20) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-') {
      return true;
    }
  }
  return false;
}

std::optional<std::string> run_uts46(std::string_view domain) {
  std::string out(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(uts46(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  if (domain.size() > 0x7fffffff / 4) return std::nullopt;  // beyond ICU's int32 lengths
  std::optional<std::string> result;
  if (!needs_uts46(domain)) {
    // All-ASCII with no ACE label: UTS #46 only lower-cases.
    std::string lowered(domain);
    for (char& c : lowered) c = detail::ascii_lower(c);
    result = std::move(lowered);
  } else if (detail::is_valid_utf8(domain)) {
    result = run_uts46(domain);
  } else {
    std::string repaired;
    detail::append_utf8_replacing(repaired, domain);
    result = run_uts46(repaired);
  }
  if (!result || result->empty()) return std::nullopt;
  for (char c : *result) {
    if (detail::is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace url
