#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace sablorin::bench {

/** The middle value of the times (the upper one of an even count). */
inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

/** Runs `work` `runs` times and gives the median time of one run in milliseconds. */
template <typename Work>
double MedianMilliseconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return Median(std::move(times));
}

}  // namespace sablorin::bench
