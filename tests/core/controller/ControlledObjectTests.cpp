#include "core/controller/ControlledObject.h"
#include "core/controller/MainController.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using quor::ControlledObject;
using quor::test::TestController;

namespace
{
    struct ShutdownCounter : public ControlledObject
    {
        using ControlledObject::ControlledObject;

        void onControllerShutdown() override
        {
            ++numShutdownCalls;

            if (onShutdown)
                onShutdown();
        }

        int numShutdownCalls = 0;
        std::function<void()> onShutdown;
    };
}

TEST (ControlledObject, HearsOfTheShutdownOnceWhenRegisteredAndAlive)
{
    auto mc = std::make_unique<TestController>();

    ShutdownCounter registered (mc.get(), true), unregistered (mc.get(), false);
    auto destroyedEarly = std::make_unique<ShutdownCounter> (mc.get(), true);
    auto destroyedDuringShutdown = std::make_unique<ShutdownCounter> (mc.get(), true);
    destroyedEarly.reset();

    // The first object destroys another while it shuts down: that one is skipped, not called.
    auto first = std::make_unique<ShutdownCounter> (mc.get(), true);
    first->onShutdown = [&] { destroyedDuringShutdown.reset(); };

    mc->notifyShutdown();
    mc->notifyShutdown();

    EXPECT_EQ (first->numShutdownCalls, 1);
    EXPECT_EQ (registered.numShutdownCalls, 1);
    EXPECT_EQ (unregistered.numShutdownCalls, 0);
    EXPECT_EQ (destroyedDuringShutdown, nullptr);

    // The controller's own destructor finds the list empty; objects that outlive it never
    // reach back into it (the sanitiser would report that).
    mc.reset();
    EXPECT_EQ (registered.numShutdownCalls, 1);
    first.reset();
}

TEST (ControlledObject, WeakReferencesReadNullOnceTheObjectIsGone)
{
    TestController mc;

    for (const bool shouldRegister : { false, true })
    {
        auto object = std::make_unique<ShutdownCounter> (&mc, shouldRegister);
        const juce::WeakReference<ControlledObject> ref (object.get());

        EXPECT_EQ (ref.get(), object.get());
        object.reset();
        EXPECT_EQ (ref.get(), nullptr);
    }
}

TEST (ControlledObject, RegistersAndUnregistersFromManyThreadsAtOnce)
{
    constexpr int numThreads = 8, numObjectsPerThread = 200;

    TestController mc;
    std::vector<std::unique_ptr<ShutdownCounter>> survivors (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < numObjectsPerThread; ++i)
                ShutdownCounter shortLived (&mc, true);

            survivors[(size_t) t] = std::make_unique<ShutdownCounter> (&mc, true);
        });
    }

    for (auto& t : threads)
        t.join();

    mc.unregisterControlledObject (nullptr);
    mc.notifyShutdown();

    for (const auto& s : survivors)
        EXPECT_EQ (s->numShutdownCalls, 1);
}
