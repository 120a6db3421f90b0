/*
 * Serves the embedded page from its Brotli-compressed bytes. A look-up scans the small table and
 * unpacks the match into a new buffer, whereas iteration hands out copies of the stored bytes as
 * they are. embedded_page_assets binds these functions into the hook table that the shell calls,
 * and nothing is cached between calls.
 */
#include "manifest/page_assets.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "manifest/app_context.h"

namespace manifest {

extern const uint8_t kStubPageBrotli[];
extern const size_t kStubPageBrotliSize;

namespace {

// The size is kept by address because its value is defined in another source file; it is read at
// look-up time.
struct Entry {
  std::string_view path;
  const uint8_t* data;
  const size_t* size;
};

const std::array<Entry, 1> kAssets = {{{"/index.html", kStubPageBrotli, &kStubPageBrotliSize}}};

}  // namespace

// Unpacks with a buffer that doubles on demand, since the unpacked size is not known beforehand. A
// 100-byte stream holding 350 bytes goes through 100, 200 and 400 bytes of room and is then cut to
// 350.
std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  // At least one byte is needed, because doubling zero would never make room.
  std::vector<uint8_t> out(std::max<size_t>(stream.size(), 1));  // room starts at the stored size
  size_t available_in = stream.size();
  const uint8_t* next_in = stream.data();
  size_t written = 0;
  while (true) {
    size_t available_out = out.size() - written;
    // Recomputed in each round, as the resize below may move the buffer. The input position
    // carries over instead, so the decoder continues where it stopped.
    uint8_t* next_out = out.data() + written;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;  // bytes after the end of the stream
      out.resize(written);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    return std::nullopt;  // an error, or the stream ends early
  }
}

std::optional<std::vector<uint8_t>> asset_get(std::string_view path) {
  for (const Entry& entry : kAssets) {
    if (entry.path.size() == path.size() && entry.path == path) {
      return brotli_decompress({entry.data, *entry.size});
    }
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> asset_iter() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const Entry& entry : kAssets) {
    out.emplace_back(std::string(entry.path),
                     std::vector<uint8_t>(entry.data, entry.data + *entry.size));
  }
  return out;
}

std::vector<std::string> asset_csp_hashes(std::string_view) {
  return {};
}

void asset_start() {}

}  // namespace manifest

shell::PageAssets embedded_page_assets() {
  shell::PageAssets assets;
  assets.start = manifest::asset_start;
  assets.get = manifest::asset_get;
  assets.iter = manifest::asset_iter;
  assets.csp_hashes = manifest::asset_csp_hashes;
  return assets;
}
