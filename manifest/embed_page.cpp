// Build-time tool: compresses one page with Brotli and writes it as a C++ byte array.
// Usage: embed_page INPUT OUTPUT.cpp
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads the whole page into memory, compresses it in one call and writes source text that defines
// the bytes and their count. It returns 2 for wrong usage and 1 when reading, compressing or
// writing fails, so a build can stop on it.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_page INPUT OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_page: cannot read %s\n", argv[1]);
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Holds the buffer's capacity going into the encoder and the real compressed length coming out,
  // hence the resize below.
  size_t packed_size = BrotliEncoderMaxCompressedSize(page.size());
  std::vector<uint8_t> packed(packed_size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             page.size(), page.data(), &packed_size, packed.data())) {
    std::fprintf(stderr, "embed_page: compression failed\n");
    return 1;
  }
  packed.resize(packed_size);

  // The extern declarations matter: a const at namespace scope is otherwise private to its source
  // file and could not be linked from another.
  std::string out =
      "// Written by manifest/embed_page at build time: the stub page, Brotli-compressed.\n"
      "#include <cstddef>\n#include <cstdint>\n\nnamespace manifest {\n"
      "extern const uint8_t kStubPageBrotli[];\nextern const size_t kStubPageBrotliSize;\n"
      "const uint8_t kStubPageBrotli[] = {\n";
  for (size_t i = 0; i < packed.size(); ++i) {
    out += std::to_string(packed[i]) + ",";
    out += (i % 16 == 15) ? '\n' : ' ';
  }
  out +=
      "};\nconst size_t kStubPageBrotliSize = sizeof kStubPageBrotli;\n}  // namespace manifest\n";
  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  // Closing flushes the buffered text, so a late write error shows up in the test below.
  file.close();
  if (!file) {
    std::fprintf(stderr, "embed_page: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
