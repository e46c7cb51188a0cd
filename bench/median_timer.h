#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace sablorin::bench {

/** Runs `work` `runs` times and gives the median time of one run in milliseconds. */
template <typename Work>
double MedianMilliseconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace sablorin::bench
