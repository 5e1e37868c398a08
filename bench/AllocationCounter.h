#pragma once

#include "../tests/AllocationCounter.h"

namespace quor::bench
{

/** The tests' per-thread allocation counter: every benchmark executable links it, so a benchmark
    can show that the loop it measures made no allocation at all while the controller's own threads
    go on working. Create and read it on the thread that runs the measured code.
*/
using quor::test::AllocationCounter;

} // namespace quor::bench
