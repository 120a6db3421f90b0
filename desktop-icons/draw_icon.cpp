// Draws the application's icon at any size and writes it as the window icon's pixel array
// (C++ source), as PNG, or as ICO. The build runs it for the pixel array; the packaging
// icons in this folder were written by "draw_icon package <folder>".
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;
};

constexpr double kUnits = 32.0;  // the drawing's own coordinate space
constexpr double kCorner = 7.0;  // corner radius of the rounded square
constexpr double kPi = 3.14159265358979323846;

const Rgba kPaleTop{253, 226, 234, 255};
const Rgba kPinkBottom{236, 150, 180, 255};
const Rgba kDarkRed{128, 16, 32, 255};
const Rgba kGreen{40, 170, 80, 255};
const Rgba kRed{212, 40, 52, 255};
const Rgba kBadge{36, 32, 40, 255};

bool in_rounded_square(double x, double y) {
  if (x < 0 || y < 0 || x > kUnits || y > kUnits) return false;
  double cx = std::clamp(x, kCorner, kUnits - kCorner);
  double cy = std::clamp(y, kCorner, kUnits - kCorner);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCorner * kCorner;
}

// The loudspeaker: a magnet block on the right, its cone widening to the left.
bool in_horn(double x, double y) {
  if (x >= 19.5 && x <= 24.0 && y >= 12.5 && y <= 19.5) return true;
  if (x < 14.0 || x > 19.5) return false;
  double t = (19.5 - x) / 5.5;  // 0 at the block, 1 at the mouth
  double half = 3.5 + t * 4.0;
  return std::fabs(y - 16.0) <= half;
}

// A sound arc left of the mouth, within 50 degrees either side of the horizontal.
bool in_arc(double x, double y, double radius) {
  double dx = x - 15.0, dy = y - 16.0;
  double d = std::sqrt(dx * dx + dy * dy);
  if (std::fabs(d - radius) > 0.9 || dx >= 0) return false;
  double angle = std::atan2(std::fabs(dy), -dx);
  return angle <= 50.0 * kPi / 180.0;
}

double badge_distance(double x, double y) {
  return std::sqrt((x - 25.5) * (x - 25.5) + (y - 25.5) * (y - 25.5));
}

// The colour at one point of the drawing; alpha 0 outside the rounded square.
Rgba sample(double x, double y) {
  if (!in_rounded_square(x, y)) return {0, 0, 0, 0};
  double badge = badge_distance(x, y);
  if (badge <= 3.2) return kBadge;
  if (badge <= 4.5) return kGreen;
  if (in_horn(x, y)) return kDarkRed;
  if (in_arc(x, y, 4.5)) return kGreen;
  if (in_arc(x, y, 8.0)) return kRed;
  double t = std::clamp((x + y) / (2 * kUnits), 0.0, 1.0);  // deepens to the lower right
  return {kPaleTop.r + (kPinkBottom.r - kPaleTop.r) * t,
          kPaleTop.g + (kPinkBottom.g - kPaleTop.g) * t,
          kPaleTop.b + (kPinkBottom.b - kPaleTop.b) * t, 255};
}

// RGBA, rows from the top, not premultiplied; each pixel averages a grid of samples.
std::vector<uint8_t> draw(int size) {
  const int grid = std::max(2, 256 / size);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const double scale = kUnits / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
          Rgba c = sample((px + (sx + 0.5) / grid) * scale, (py + (sy + 0.5) / grid) * scale);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      if (a > 0) {
        out[0] = static_cast<uint8_t>(std::lround(r / a));
        out[1] = static_cast<uint8_t>(std::lround(g / a));
        out[2] = static_cast<uint8_t>(std::lround(b / a));
      }
      out[3] = static_cast<uint8_t>(std::lround(a / (grid * grid)));
    }
  }
  return pixels;
}

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

std::string png(int size) {
  std::vector<uint8_t> pixels = draw(size);
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(y) * size * 4]),
               static_cast<size_t>(size) * 4);
  }
  uLongf packed_size = compressBound(raw.size());
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  packed.resize(packed_size);

  std::string ihdr;
  put32(ihdr, static_cast<uint32_t>(size));
  put32(ihdr, static_cast<uint32_t>(size));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

void put16le(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

// An ICO whose images are PNG streams, as ICO allows since long.
std::string ico(const std::vector<int>& sizes) {
  std::vector<std::string> images;
  for (int size : sizes) images.push_back(png(size));
  std::string out;
  put16le(out, 0);
  put16le(out, 1);
  put16le(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    out += '\0';  // no palette
    out += '\0';
    put16le(out, 1);   // planes
    put16le(out, 32);  // bits per pixel
    put16le(out, static_cast<uint32_t>(images[i].size()) & 0xffff);
    put16le(out, static_cast<uint32_t>(images[i].size()) >> 16);
    put16le(out, offset & 0xffff);
    put16le(out, offset >> 16);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) out += image;
  return out;
}

std::string pixel_source(const std::vector<uint8_t>& pixels) {
  std::string out =
      "// Written by desktop-icons/draw_icon at build time.\n"
      "#include <cstdint>\n\n"
      "namespace manifest {\n"
      "extern const uint8_t kDefaultWindowIcon[4096];\n"
      "const uint8_t kDefaultWindowIcon[4096] = {\n";
  for (size_t i = 0; i < pixels.size(); ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%u,", pixels[i]);
    out += buf;
    out += (i % 16 == 15) ? '\n' : ' ';
  }
  out += "};\n}  // namespace manifest\n";
  return out;
}

bool write_file(const std::string& path, const std::string& data) {
  std::ofstream file(path, std::ios::binary);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  file.close();
  if (!file) std::fprintf(stderr, "draw_icon: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "pixels" && argc == 3) {
    return write_file(argv[2], pixel_source(draw(32))) ? 0 : 1;
  }
  if (mode == "package" && argc == 3) {
    std::string dir = argv[2];
    bool ok =
        write_file(dir + "/32x32.png", png(32)) && write_file(dir + "/128x128.png", png(128)) &&
        write_file(dir + "/128x128@2x.png", png(256)) && write_file(dir + "/icon.png", png(512)) &&
        write_file(dir + "/icon.ico", ico({32, 128, 256}));
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "usage: draw_icon pixels OUT.cpp | draw_icon package FOLDER\n");
  return 2;
}
