#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

using quor::test::AllocationCounter;

namespace
{
    // Stores each allocation where the optimiser must assume it is used.
    void* volatile sink = nullptr;
}

TEST (AllocationCounter, CountsEveryAllocationOfItsOwnThreadOnly)
{
    const AllocationCounter counter;
    EXPECT_EQ (counter.getNumAllocations(), 0);

    sink = ::operator new (32);
    ::operator delete (sink);
    EXPECT_EQ (counter.getNumAllocations(), 1) << "operator new";

    sink = std::malloc (32);
    std::free (sink);
    EXPECT_EQ (counter.getNumAllocations(), 2) << "malloc";

    sink = ::operator new (64, std::align_val_t (64));
    ::operator delete (sink, std::align_val_t (64));
    EXPECT_EQ (counter.getNumAllocations(), 3) << "aligned operator new";

    std::thread other ([]
    {
        for (int i = 0; i < 10; ++i)
        {
            sink = ::operator new (16);
            ::operator delete (sink);
        }
    });

    other.join();
    const auto afterOtherThread = counter.getNumAllocations();

    // Starting the thread may allocate on this one; the other thread's ten allocations don't count.
    EXPECT_LT (afterOtherThread, 10);
}
