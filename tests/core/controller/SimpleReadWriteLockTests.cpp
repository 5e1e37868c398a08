#include "core/controller/SimpleReadWriteLock.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using quor::SimpleReadWriteLock;

namespace
{
    /** Whether a try-read on another thread gets through right now. */
    bool otherThreadCanTryRead (SimpleReadWriteLock& lock)
    {
        bool result = false;
        quor::test::runOnNewThread ([&] { result = SimpleReadWriteLock::ScopedTryReadLock (lock).ok(); });
        return result;
    }
}

TEST (SimpleReadWriteLock, TryReadFailsOnlyWhileAnotherThreadWrites)
{
    SimpleReadWriteLock lock;

    EXPECT_TRUE (SimpleReadWriteLock::ScopedTryReadLock (lock).ok());

    {
        SimpleReadWriteLock::ScopedWriteLock outer (lock);

        {
            // The writer re-enters without taking the lock again, and reads freely.
            SimpleReadWriteLock::ScopedWriteLock inner (lock);
            SimpleReadWriteLock::ScopedReadLock read (lock);
            EXPECT_TRUE (SimpleReadWriteLock::ScopedTryReadLock (lock).ok());
        }

        // Leaving the nested write lock must not have released the outer one.
        EXPECT_FALSE (otherThreadCanTryRead (lock));
    }

    EXPECT_TRUE (otherThreadCanTryRead (lock));
}

TEST (SimpleReadWriteLock, WriterWaitsForRegisteredReaders)
{
    SimpleReadWriteLock lock;
    quor::test::Gate readerIn, writerTrying;
    std::atomic<bool> readerLeft { false };
    bool readerWasGoneWhenWriterEntered = false;

    std::thread reader ([&]
    {
        SimpleReadWriteLock::ScopedReadLock sl (lock);
        readerIn.open();
        writerTrying.wait();
        readerLeft = true;
    });

    std::thread writer ([&]
    {
        readerIn.wait();
        writerTrying.open();
        SimpleReadWriteLock::ScopedWriteLock sl (lock);
        readerWasGoneWhenWriterEntered = readerLeft.load();
    });

    reader.join();
    writer.join();
    EXPECT_TRUE (readerWasGoneWhenWriterEntered);
}

TEST (SimpleReadWriteLock, DisabledLockDoesNothing)
{
    SimpleReadWriteLock lock;
    lock.setEnabled (false);

    SimpleReadWriteLock::ScopedWriteLock sl (lock);
    EXPECT_TRUE (otherThreadCanTryRead (lock));
}

TEST (SimpleReadWriteLock, KeepsDataConsistentUnderContention)
{
    SimpleReadWriteLock lock;

    // Writers keep both halves equal; a reader that ever sees them differ saw a torn write.
    int first = 0, second = 0;
    std::atomic<int> tornReads { 0 };
    std::atomic<int> successfulTryReads { 0 };
    std::atomic<int> writersDone { 0 };

    constexpr int numWriters = 4, numReaders = 4, writesPerWriter = 20000;
    std::vector<std::thread> threads;

    for (int w = 0; w < numWriters; ++w)
    {
        threads.emplace_back ([&]
        {
            for (int i = 0; i < writesPerWriter; ++i)
            {
                SimpleReadWriteLock::ScopedWriteLock sl (lock);
                ++first;
                ++second;
            }

            ++writersDone;
        });
    }

    for (int r = 0; r < numReaders; ++r)
    {
        threads.emplace_back ([&, r]
        {
            while (writersDone.load() < numWriters)
            {
                if (r % 2 == 0)
                {
                    SimpleReadWriteLock::ScopedReadLock sl (lock);

                    if (first != second)
                        ++tornReads;
                }
                else if (SimpleReadWriteLock::ScopedTryReadLock sl (lock); sl)
                {
                    ++successfulTryReads;

                    if (first != second)
                        ++tornReads;
                }
            }
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_EQ (first, numWriters * writesPerWriter);
    EXPECT_EQ (second, numWriters * writesPerWriter);
}
