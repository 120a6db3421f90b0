// The embedded stub page and the default window icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manifest/app_context.h"
#include "manifest/page_assets.h"

namespace {

std::string text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(PageAssets, IndexIsTheStubPage) {
  auto page = manifest::asset_get("/index.html");
  ASSERT_TRUE(page.has_value());
  const std::string html = text(*page);
  EXPECT_EQ(html.size(), 472u);
  EXPECT_EQ(html.rfind("<!doctype html>\n<!--\n", 0), 0u);
  EXPECT_NE(html.find("\n-->\n<html><body></body></html>\n"), std::string::npos);
  EXPECT_EQ(html.substr(html.size() - 27), "<html><body></body></html>\n");
  size_t lines = 0;
  for (char c : html) lines += c == '\n';
  EXPECT_EQ(lines, 10u);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<style"), std::string::npos);
}

TEST(PageAssets, OnlyTheExactKeyMatches) {
  const char* misses[] = {
      "/", "", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "/index.html.html"};
  for (const char* path : misses) {
    EXPECT_FALSE(manifest::asset_get(path).has_value()) << '"' << path << '"';
  }
  EXPECT_FALSE(manifest::asset_get(std::string_view("/index.html\0", 12)).has_value());
}

TEST(PageAssets, DecompressesAfreshAndIteratesStoredBytes) {
  auto entries = manifest::asset_iter();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "/index.html");
  const auto& stored = entries[0].second;
  EXPECT_LT(stored.size(), 472u);  // kept compressed
  auto page = manifest::brotli_decompress(stored);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, *manifest::asset_get("/index.html"));
  EXPECT_TRUE(manifest::asset_csp_hashes("/index.html").empty());
  EXPECT_TRUE(manifest::asset_csp_hashes("/").empty());

  // The operations as the framework receives them.
  shell::PageAssets assets = embedded_page_assets();
  assets.start();
  ASSERT_TRUE(assets.get("/index.html").has_value());
  EXPECT_EQ(assets.get("/index.html")->size(), 472u);
  EXPECT_FALSE(assets.get("/").has_value());
  EXPECT_EQ(assets.iter().size(), 1u);
  EXPECT_TRUE(assets.csp_hashes("/index.html").empty());
}

TEST(PageAssets, BadStreamsGiveNone) {
  auto stored = manifest::asset_iter().at(0).second;
  std::vector<uint8_t> truncated(stored.begin(), stored.begin() + stored.size() / 2);
  std::vector<uint8_t> trailing = stored;
  trailing.push_back(0);
  std::vector<uint8_t> garbage = {'<', 'h', 't', 'm', 'l', '>', 0xff, 0xfe};
  const std::vector<uint8_t>* cases[] = {&truncated, &trailing, &garbage};
  for (const auto* bytes : cases) EXPECT_FALSE(manifest::brotli_decompress(*bytes).has_value());
}

struct Pixel {
  uint8_t r, g, b, a;
};

Pixel pixel(const shell::IconPixels& icon, int x, int y) {
  const uint8_t* p = icon.rgba + (y * icon.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, ThirtyTwoSquareWithRoundedTransparentCorners) {
  shell::AppContext context = generate_app_context(embedded_page_assets());
  const shell::IconPixels& icon = context.default_window_icon;
  ASSERT_NE(icon.rgba, nullptr);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.width * icon.height * 4, 4096);
  EXPECT_FALSE(context.app_icon.has_value());

  int transparent = 0, partial = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      Pixel p = pixel(icon, x, y);
      const bool corner = (x < 8 || x >= 24) && (y < 8 || y >= 24);
      if (p.a == 0) {
        ++transparent;
        EXPECT_TRUE(corner) << x << "," << y;
      } else if (p.a < 255) {
        ++partial;
        EXPECT_TRUE(corner) << "only the rounding is soft: " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(transparent, 24);
  EXPECT_GT(partial, 0);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_EQ(pixel(icon, x, y).a, 0) << x << "," << y;
  }
}

TEST(WindowIcon, PinkDeepensTowardsTheLowerRight) {
  shell::AppContext context = generate_app_context(embedded_page_assets());
  Pixel upper_left = pixel(context.default_window_icon, 8, 3);
  Pixel lower_right = pixel(context.default_window_icon, 29, 16);
  EXPECT_EQ(upper_left.a, 255);
  EXPECT_EQ(lower_right.a, 255);
  EXPECT_GT(upper_left.r, 200);  // pink: red above green and blue
  EXPECT_GT(upper_left.r, upper_left.g);
  EXPECT_LT(lower_right.g, upper_left.g);  // deeper: less green and blue
  EXPECT_LT(lower_right.b, upper_left.b);
  // The horn's block is dark red, the badge's centre dark.
  Pixel horn = pixel(context.default_window_icon, 21, 15);
  EXPECT_GT(horn.r, 100);
  EXPECT_LT(horn.g, 40);
  Pixel badge = pixel(context.default_window_icon, 25, 25);
  EXPECT_LT(badge.r + badge.g + badge.b, 150);
}

}  // namespace
