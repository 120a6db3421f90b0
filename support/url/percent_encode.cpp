// Percent-encode sets, percent-encoding and -decoding, and UTF-8 repair.
#include <array>

#include "support/url/url_internal.h"

namespace url {
namespace detail {
namespace {

// One bit per set; each set's bit is also set for every byte of the sets it extends.
constexpr uint8_t bit(EncodeSet set) {
  // The enumerators of EncodeSet count up from 0, so kC0Control maps to 0x01 and kComponent, the
  // seventh, to 0x40. Reordering them is harmless here, but a new one also needs its bit in `all`
  // below.
  return uint8_t(1u << static_cast<int>(set));
}

constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> t{};
  constexpr uint8_t all = 0x7f;
  for (int c = 0; c < 256; ++c) {
    // Controls, DEL and every byte from 0x80 up carry all seven bits, so a multi-byte UTF-8
    // character is escaped whole whichever set is asked for.
    if (c < 0x20 || c > 0x7e) t[c] = all;
  }
  auto add = [&t](std::string_view chars, uint8_t bits) {
    for (char ch : chars) t[static_cast<unsigned char>(ch)] |= bits;
  };
  // Each mask drops the sets too small to hold the character: 0x7f without kC0Control is 0x7e, and
  // without kFragment as well 0x7c. The path mask is spelled out (0x70) because path does not
  // extend special-query.
  const uint8_t from_fragment = all & ~bit(EncodeSet::kC0Control);
  const uint8_t from_query = from_fragment & ~bit(EncodeSet::kFragment);
  const uint8_t from_path =
      bit(EncodeSet::kPath) | bit(EncodeSet::kUserinfo) | bit(EncodeSet::kComponent);
  const uint8_t from_userinfo = bit(EncodeSet::kUserinfo) | bit(EncodeSet::kComponent);
  add(" \"<>", from_fragment);
  // The backtick is in the fragment set but in neither query set, which gives 0x72.
  add("`", from_fragment & ~bit(EncodeSet::kQuery) & ~bit(EncodeSet::kSpecialQuery));
  add("#", from_query);
  add("'", bit(EncodeSet::kSpecialQuery));
  add("?^`{}", from_path);
  add("/:;=@[\\]|", from_userinfo);
  // "%" is in the component set alone, so "%20" passes through the other sets unchanged while
  // kComponent turns it into "%2520".
  add("$%&+,", bit(EncodeSet::kComponent));
  return t;
}

constexpr std::array<uint8_t, 256> kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  return kTable[c] & bit(set);
}

void append_encoded(std::string& out, std::string_view input, EncodeSet set) {
  const uint8_t b = bit(set);
  size_t start = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    // Plain char may be signed, and a negative value would index outside the table.
    const auto c = static_cast<unsigned char>(input[i]);
    if (kTable[c] & b) {
      // Unescaped bytes are copied in runs. For "a b" with kQuery the space at i = 1 flushes "a",
      // adds "%20" and moves start to 2; the append after the loop then writes "b".
      out.append(input.data() + start, i - start);
      const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, 3);
      start = i + 1;
    }
  }
  out.append(input.data() + start, input.size() - start);
}

namespace {

// Length of the well-formed sequence at s[i], or 0 with `consumed` set to the length of
// the maximal ill-formed subpart (the bytes one U+FFFD replaces).
size_t utf8_sequence(std::string_view s, size_t i, size_t& consumed) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  size_t need;
  // These bounds apply to the second byte alone; the loop resets them to 80..BF once that byte is
  // accepted.
  unsigned lower = 0x80, upper = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) {
    need = 1;
  } else if (b >= 0xe0 && b <= 0xef) {
    // Narrowing the second byte rules out overlong forms (after E0 and F0), surrogates (after ED)
    // and values above U+10FFFF (after F4).
    if (b == 0xe0) lower = 0xa0;
    if (b == 0xed) upper = 0x9f;
    need = 2;
  } else if (b >= 0xf0 && b <= 0xf4) {
    if (b == 0xf0) lower = 0x90;
    if (b == 0xf4) upper = 0x8f;
    need = 3;
  } else {
    // Stray continuation bytes, C0, C1 and F5..FF cannot start a sequence, so each is an error of
    // one byte.
    consumed = 1;
    return 0;
  }
  size_t j = i + 1;
  for (size_t seen = 0; seen < need; ++seen, ++j) {
    if (j >= s.size()) break;
    const auto c = static_cast<unsigned char>(s[j]);
    if (c < lower || c > upper) break;
    lower = 0x80;
    upper = 0xbf;
  }
  if (j - i == need + 1) return need + 1;
  // The byte that broke the sequence is not counted: E2 82 41 gives 2, and 41 is read again as
  // "A". The result is at least 1, so a caller that skips by it makes progress.
  consumed = j - i;
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view input) {
  for (size_t i = 0; i < input.size();) {
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t consumed = 0;
    const size_t n = utf8_sequence(input, i, consumed);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void append_utf8_replacing(std::string& out, std::string_view input) {
  for (size_t i = 0; i < input.size();) {
    size_t consumed = 0;
    const size_t n = utf8_sequence(input, i, consumed);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += consumed;
    } else {
      out.append(input.substr(i, n));
      i += n;
    }
  }
}

}  // namespace detail

std::string percent_encode(std::string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  if (detail::is_valid_utf8(input)) {
    detail::append_encoded(out, input, set);
  } else {
    // append_encoded expects valid UTF-8, so the repair comes first; well-formed input avoids this
    // extra copy.
    std::string repaired;
    detail::append_utf8_replacing(repaired, input);
    detail::append_encoded(out, repaired, set);
  }
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    // Both digits must lie inside the input, so a trailing "%4" is copied as it is. Decoded bytes
    // are not scanned again: "%2541" becomes "%41".
    if (input[i] == '%' && i + 2 < input.size() && detail::is_ascii_hex(input[i + 1]) &&
        detail::is_ascii_hex(input[i + 2])) {
      out += char(detail::hex_value(input[i + 1]) * 16 + detail::hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace url
