#include "core/controller/CodeHandler.h"
#include "core/controller/KillStateHandler.h"
#include "core/module_model/Processor.h"
#include "TestController.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
    using CodeHandler = quor::MainController::CodeHandler;

    class CodeHandlerTest : public ::testing::Test
    {
    protected:
        juce::StringArray getLines()
        {
            auto lines = juce::StringArray::fromLines (console.getConsoleData().getAllContent());
            lines.removeEmptyStrings (false);
            return lines;
        }

        quor::test::TestController mc;
        CodeHandler console { &mc };
    };
}

TEST_F (CodeHandlerTest, KeepsEachThreadsOrderInTheDocument)
{
    constexpr int numThreads = 4;
    constexpr int numPerThread = 300;

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([this, t]
        {
            for (int i = 0; i < numPerThread; ++i)
                console.writeToConsole (juce::String (t) + ":" + juce::String (i), i % 2, nullptr);
        });

    for (auto& t : threads)
        t.join();

    // The handler's own tick moves the messages into the document.
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([this] { return getLines().size() == numThreads * numPerThread; }));

    std::vector<int> next (numThreads, 0);

    for (const auto& line : getLines())
    {
        const auto t = line.upToFirstOccurrenceOf (":", false, false).getIntValue();
        const auto i = line.fromFirstOccurrenceOf (":", false, false).getIntValue();

        ASSERT_TRUE (t >= 0 && t < numThreads) << line;
        EXPECT_EQ (i, next[(size_t) t]) << "thread " << t;
        next[(size_t) t] = i + 1;
    }

    EXPECT_EQ (console.getNumPendingMessages(), 0);
    EXPECT_EQ (console.getNumDroppedMessages(), 0);
}

TEST_F (CodeHandlerTest, ShowsMessagesWithOrWithoutALiveModule)
{
    auto module = std::make_unique<quor::test::TestModule> (&mc, "module");

    quor::test::runOnNewThread ([&]
    {
        console.writeToConsole ("no module", 0, nullptr);
        console.writeToConsole ("from a module", 1, module.get());
    });

    module.reset();
    console.handleAsyncUpdate();

    EXPECT_EQ (getLines(), juce::StringArray ({ "no module", "from a module" }));
}

TEST_F (CodeHandlerTest, DropsAndCountsWritesBeyondTheBound)
{
    constexpr int numExtra = 50;

    // The message thread is not pumped here, so nothing is flushed in between.
    quor::test::runOnNewThread ([this]
    {
        for (int i = 0; i < CodeHandler::queueCapacity + numExtra; ++i)
            console.writeToConsole (juce::String (i), 0, nullptr);
    });

    EXPECT_EQ (console.getNumPendingMessages(), CodeHandler::queueCapacity);
    EXPECT_EQ (console.getNumDroppedMessages(), numExtra);

    console.handleAsyncUpdate();

    const auto lines = getLines();
    ASSERT_EQ (lines.size(), CodeHandler::queueCapacity);
    EXPECT_EQ (lines[0], "0");
    EXPECT_EQ (lines[CodeHandler::queueCapacity - 1], juce::String (CodeHandler::queueCapacity - 1));
    EXPECT_EQ (console.getNumPendingMessages(), 0);

    // A flush makes room again.
    console.writeToConsole ("after the flush", 0, nullptr);
    EXPECT_EQ (console.getNumPendingMessages(), 1);
    EXPECT_EQ (console.getNumDroppedMessages(), numExtra);
}

TEST_F (CodeHandlerTest, DropsAndCountsWritesFromTheAudioThread)
{
    quor::test::runOnNewThread ([this]
    {
        mc.getKillStateHandler().registerAudioThread();
        console.writeToConsole ("from the audio thread", 1, nullptr);
    });

    EXPECT_EQ (console.getNumDroppedMessages(), 1);
    EXPECT_EQ (console.getNumPendingMessages(), 0);
    EXPECT_FALSE (console.isUpdatePending());

    console.handleAsyncUpdate();
    EXPECT_TRUE (getLines().isEmpty());
}
