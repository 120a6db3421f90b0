// The embedded page files: the stub page, stored Brotli-compressed and decompressed afresh on
// every look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manifest {

// Exact-match look-up of a path in key form ("/index.html"); none on a miss or when the
// stored bytes do not decompress.
std::optional<std::vector<uint8_t>> asset_get(std::string_view path);

// Every entry as (path, stored compressed bytes).
std::vector<std::pair<std::string, std::vector<uint8_t>>> asset_iter();

// Global hashes, then the page's own: both lists are empty.
std::vector<std::string> asset_csp_hashes(std::string_view path);

// The start hook: nothing to do.
void asset_start();

// A whole Brotli stream into a new buffer; none when the stream is not valid.
std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> stream);

}  // namespace manifest
