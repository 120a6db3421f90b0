// Shared by the benchmark programs: medians and the one-line report.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "NAME: ours X, floor Y, ratio R" — R is ours divided by floor.
inline void report(const std::string& name, double ours, double floor, const char* unit) {
  std::printf("%s: ours %.3f %s, floor %.3f %s, ratio %.3f\n", name.c_str(), ours, unit, floor,
              unit, floor > 0 ? ours / floor : 0.0);
  std::fflush(stdout);
}

}  // namespace bench
