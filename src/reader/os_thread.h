#pragma once

// What background work asks of the system, so that a port adds one file.
namespace sablorin::os {

/** The calling thread yields the processor to the window's thread when both want it. */
void LowerThreadPriority();

}  // namespace sablorin::os
