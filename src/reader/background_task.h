#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// Work that may take long (a search through a whole book) on a thread of its own, so that
// the window's thread never waits for it: it reads the progress and may cancel.
namespace sablorin {

class TaskControl {
 public:
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  void Report(int64_t done, int64_t total) {
    percent_.store(total > 0 ? static_cast<int>(done * 100 / total) : 0, std::memory_order_relaxed);
  }

 private:
  friend class BackgroundTask;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> percent_{0};
};

class BackgroundTask {
 public:
  /** Starts `work` at once; it should look at cancelled() now and then. */
  explicit BackgroundTask(std::function<void(TaskControl&)> work);
  /** Cancels the work and waits for it to notice. */
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  void Cancel() { control_.cancelled_ = true; }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  int percent() const { return control_.percent_.load(std::memory_order_relaxed); }
  /** Waits for the work's end; only for callers that are not the window's thread. */
  void Join();

 private:
  TaskControl control_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace sablorin
