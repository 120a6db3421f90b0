/*
 * Decodes Base64 text through a 256-entry table built at compile time. Blanks are skipped, the
 * first "=" ends the input, and a character outside the alphabet makes the result none.
 */
#include <array>

#include "src/main/update_rules.h"

namespace {

// One look-up per character: the 6-bit value, or what the character means instead.
constexpr uint8_t kSkip = 64, kEnd = 65, kBad = 66;

constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kBad;
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<uint8_t>(i);
    table['a' + i] = static_cast<uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(52 + i);
  table['+'] = 62;
  table['/'] = 63;
  for (unsigned char blank : {'\t', '\n', '\r', ' '}) table[blank] = kSkip;
  table['='] = kEnd;
  return table;
}

constexpr std::array<uint8_t, 256> kTable = make_table();

}  // namespace

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
  // Enough room for any input: 7 characters carry at most 5 bytes and get 6.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  uint8_t* next = out.data();
  uint32_t bits = 0;
  int pending = 0;
  for (const char ch : text) {
    const uint8_t value = kTable[static_cast<unsigned char>(ch)];
    if (value >= kSkip) {
      if (value == kSkip) continue;
      if (value == kEnd) break;
      return std::nullopt;
    }
    // For "TWE=" the values 19, 22 and 4 give the bytes 77 and 97; the two bits left over are
    // dropped.
    bits = (bits << 6) | value;
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      *next++ = static_cast<uint8_t>(bits >> pending);
      bits &= (1u << pending) - 1;
    }
  }
  out.resize(static_cast<size_t>(next - out.data()));
  return out;
}
