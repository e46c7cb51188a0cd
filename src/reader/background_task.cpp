#include "reader/background_task.h"

#include "reader/os_thread.h"

namespace sablorin {

BackgroundTask::BackgroundTask(std::function<void(TaskControl&)> work)
    : thread_([this, work = std::move(work)] {
        os::LowerThreadPriority();
        work(control_);
        finished_.store(true, std::memory_order_release);
      }) {}

BackgroundTask::~BackgroundTask() {
  Cancel();
  Join();
}

void BackgroundTask::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace sablorin
