#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "reader/os_thread.h"

namespace sablorin::os {

void LowerThreadPriority() {
  // On Linux a nice value belongs to the thread that sets it; failure leaves the thread as is.
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  (void)::setpriority(PRIO_PROCESS, thread, 10);
}

}  // namespace sablorin::os
