// Times whole processes, from start to exit, the way a user waits for a window: each probe
// ends when its window is first exposed. Usage: startup_timer RUNS PROGRAM...
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "median.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<double> medians;
  for (int p = 2; p < argc; ++p) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      char* child_argv[] = {argv[p], nullptr};
      const auto start = std::chrono::steady_clock::now();
      pid_t pid;
      if (posix_spawn(&pid, argv[p], nullptr, nullptr, child_argv, environ) != 0) return 1;
      int status = 0;
      waitpid(pid, &status, 0);
      const auto end = std::chrono::steady_clock::now();
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[p]);
        return 1;
      }
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    medians.push_back(sablorin::bench::Median(times));
    std::printf("%-60s median %.1f ms (min %.1f, max %.1f, %d runs)\n", argv[p], medians.back(),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), runs);
  }
  if (medians.size() == 2) std::printf("ratio: %.2fx (target 1.5x)\n", medians[0] / medians[1]);
  return 0;
}
