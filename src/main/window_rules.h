// The pure rules of window control and extra windows: size limits and the label rule.
#pragma once

#include <optional>
#include <string>

struct SizeLimits {
  double default_width, least_width, most_width;
  double default_height, least_height, most_height;
};

inline constexpr SizeLimits kWindowCtlSize{1280, 320, 7680, 800, 240, 4320};
inline constexpr SizeLimits kExtraWindowSize{1280, 480, 7680, 800, 360, 4320};

struct WindowSize {
  double width;
  double height;
};

// A missing value takes the default; then each is held to its range.
WindowSize hold_size(const SizeLimits& limits, std::optional<double> width,
                     std::optional<double> height);

inline constexpr const char* kDefaultExtraLabel = "zelto-game";

// ASCII letters, digits, "_" and "-", at most 48 of them; "zelto-game" when none.
std::string extra_window_label(const std::optional<std::string>& label);
