// update_chunks: 32 MiB sent from the page in 1 MiB base64 chunks through zelto_update_begin
// and zelto_update_chunk, and the native decode-and-append step alone over the same chunks,
// each against `base64 -d` of the same text into a file (the decode floor). MiB/s of
// decoded bytes; higher is better, so the ratio should be high.
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/session.h"
#include "src/main/download_folder.h"
#include "src/main/update_rules.h"

namespace {

// Decoded size. 1048576 bytes become 1398104 base64 characters, ending in "==" because one byte is
// left over after the groups of three.
constexpr size_t kChunkBytes = 1u << 20;
constexpr int kChunks = 32;
constexpr int kRounds = 5;
// Equals the number of chunks just because a chunk is exactly 1 MiB; a change to kChunkBytes has
// to be carried over here.
constexpr double kMiB = kChunks;

// The same pseudo-random bytes the page makes (xorshift32, seed 1), as base64 chunks.
std::vector<std::string> make_chunks() {
  std::vector<std::string> chunks;
  // The state runs on from chunk to chunk, so the chunks differ. It must step exactly as the
  // script in page_mib_per_s does, where ">>>= 0" stands in for the unsigned 32-bit wrap. From 1
  // the first step gives 8193, 8193 and then 270369, whose low byte, 33, is the first byte.
  uint32_t x = 1;
  std::vector<uint8_t> raw(kChunkBytes);
  for (int c = 0; c < kChunks; ++c) {
    for (auto& byte : raw) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      byte = static_cast<uint8_t>(x);
    }
    gchar* text = g_base64_encode(raw.data(), raw.size());
    chunks.emplace_back(text);
    g_free(text);
  }
  return chunks;
}

// The time includes starting the shell and base64 as well as decoding. The redirection truncates
// the output, so each run writes the file from empty.
double floor_mib_per_s(const std::filesystem::path& text, const std::filesystem::path& out) {
  std::string command = "base64 -d < '" + text.string() + "' > '" + out.string() + "'";
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) bench::give_up("base64 -d failed");
  return kMiB / bench::seconds_since(start);
}

double native_mib_per_s(const std::vector<std::string>& chunks, const std::filesystem::path& out) {
  // The file is made before the clock starts, so the figure covers decoding and appending alone.
  // It also has to be empty here, since the loop below just appends.
  if (auto made = create_empty_file(out); !made) bench::give_up(made.error());
  auto start = std::chrono::steady_clock::now();
  for (const std::string& chunk : chunks) {
    auto bytes = decode_base64(chunk);
    if (!bytes) bench::give_up("our decoder refused a chunk");
    if (auto done = append_to_file(out, bytes->data(), bytes->size()); !done) {
      bench::give_up(done.error());
    }
  }
  return kMiB / bench::seconds_since(start);
}

// The page builds its chunks on the first call and keeps them on window for later rounds, outside
// the timed part. The clock covers the begin call and the chunks, each awaited before the next is
// sent. The last reply must equal the full 33554432 bytes; otherwise the script throws and
// run_page ends the benchmark.
double page_mib_per_s(fixtures::FixtureServer& server, const std::string& first_chunk) {
  nlohmann::json got = bench::run_page(server, "ours",
                                       R"js(
    const invoke = window.__SHELL__.core.invoke;
    if (!window.benchChunks) {
      const raw = new Uint8Array()js" + std::to_string(kChunkBytes) +
                                           R"js();
      let x = 1;
      window.benchChunks = [];
      for (let c = 0; c < )js" + std::to_string(kChunks) +
                                           R"js(; c++) {
        for (let i = 0; i < raw.length; i++) {
          x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
          raw[i] = x & 255;
        }
        let binary = '';
        for (let i = 0; i < raw.length; i += 0x8000) {
          binary += String.fromCharCode.apply(null, raw.subarray(i, i + 0x8000));
        }
        window.benchChunks.push(btoa(binary));
      }
    }
    const total = )js" + std::to_string(kChunkBytes * kChunks) +
                                           R"js(;
    const start = performance.now();
    await invoke('zelto_update_begin', {filename: 'bench-update.deb', total});
    let received = 0;
    for (const data of window.benchChunks) received = await invoke('zelto_update_chunk', {data});
    const seconds = (performance.now() - start) / 1000;
    if (received !== total) throw new Error('received ' + received);
    return {first: window.benchChunks[0].slice(0, 16), seconds};
  )js");
  // Sixteen base64 characters cover the first 12 bytes, enough to show when the two generators
  // have drifted apart.
  if (got["first"] != first_chunk.substr(0, 16)) bench::give_up("the page made other bytes");
  return kMiB / got["seconds"].get<double>();
}

}  // namespace

int main() {
  const std::vector<std::string> chunks = make_chunks();
  // An empty TMPDIR counts as unset.
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path dir =
      std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "zelto-bench-update";
  std::filesystem::create_directories(dir);
  const std::filesystem::path text = dir / "chunks.b64";
  {
    // The inner block closes the stream, so the text is flushed to disk before base64 reads it.
    std::ofstream out(text, std::ios::binary);
    for (const std::string& chunk : chunks) out << chunk << '\n';
  }

  // Starts the application without the floor program, because the floor here is the base64
  // command.
  bench::Stage stage = bench::open_stage(false);
  fixtures::FixtureServer* server = stage.server.get();

  std::vector<double> page, native, floor;
  for (int round = 0; round < kRounds; ++round) {
    page.push_back(page_mib_per_s(*server, chunks[0]));
    // The floor runs before and after the native step, so a slow drift of the machine weighs on
    // both alike. It ends up with ten values against five for the others.
    floor.push_back(floor_mib_per_s(text, dir / "floor.out"));
    native.push_back(native_mib_per_s(chunks, dir / "native.out"));
    floor.push_back(floor_mib_per_s(text, dir / "floor.out"));
  }
  std::filesystem::remove_all(dir);
  bench::report("update_chunks", bench::median(page), bench::median(floor), "MiB/s");
  bench::report("update_chunks native step", bench::median(native), bench::median(floor), "MiB/s");
  return 0;
}
