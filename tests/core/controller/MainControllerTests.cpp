#include "core/controller/ControlledObject.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "dsp_graph/core/NodePropertyRegistry.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "TestController.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

using quor::MainController;
using quor::test::TestController;

namespace
{
    struct CountingObject : public quor::ControlledObject
    {
        using ControlledObject::ControlledObject;
        void onControllerShutdown() override { ++numGoneCalls; }

        int numGoneCalls = 0;
    };

    struct SetValue : public juce::UndoableAction
    {
        SetValue (int& t, int v) : target (t), newValue (v) {}

        bool perform() override     { oldValue = target; target = newValue; return true; }
        bool undo() override        { target = oldValue; return true; }

        int& target;
        int newValue, oldValue = 0;
    };
}

TEST (MainController, MostRecentPointerAndSharedRegistryFollowTheInstances)
{
    const auto handlesBefore = dravix::NodePropertyRegistry::getNumHandles();

    auto first = std::make_unique<TestController>();
    auto second = std::make_unique<TestController>();

    EXPECT_EQ (MainController::getMostRecentController(), second.get());
    EXPECT_EQ (dravix::NodePropertyRegistry::getNumHandles(), handlesBefore + 2);

    // Destroying any controller clears the pointer, even when it names another one.
    first.reset();
    EXPECT_EQ (MainController::getMostRecentController(), nullptr);
    EXPECT_EQ (dravix::NodePropertyRegistry::getNumHandles(), handlesBefore + 1);

    second.reset();
    EXPECT_EQ (dravix::NodePropertyRegistry::getNumHandles(), handlesBefore);
}

TEST (MainController, TellsLiveRegisteredObjectsOnceThatItGoes)
{
    auto mc = std::make_unique<TestController>();

    CountingObject survivor (mc.get(), true), unregistered (mc.get(), false);
    auto shortLived = std::make_unique<CountingObject> (mc.get(), true);
    shortLived.reset();

    juce::WeakReference<MainController> weakController (mc.get());
    mc.reset();

    EXPECT_EQ (survivor.numGoneCalls, 1);
    EXPECT_EQ (unregistered.numGoneCalls, 0);
    EXPECT_EQ (weakController.get(), nullptr);
}

TEST (MainController, KnowsItsScriptingThreadOnceBuilt)
{
    TestController mc;
    auto& pool = mc.getJavascriptThreadPool();

    ASSERT_NE (pool.getThreadId(), nullptr);
    EXPECT_EQ (mc.getKillStateHandler().getThreadRegistry().getScriptingThread(), pool.getThreadId());
}

TEST (MainController, GroupsUndoableChangesByInterval)
{
    TestController mc;
    auto* undo = mc.getControlUndoManager();
    int value = 0;

    // Two changes in one interval are one undo step...
    undo->perform (new SetValue (value, 1));
    undo->perform (new SetValue (value, 2));
    EXPECT_EQ (undo->getNumActionsInCurrentTransaction(), 2);

    // ...the controller's timer starts the next one.
    ASSERT_TRUE (quor::test::pumpMessagesUntil ([&] { return undo->getNumActionsInCurrentTransaction() == 0; }, 3000));
    undo->perform (new SetValue (value, 3));

    undo->undo();
    EXPECT_EQ (value, 2);
    undo->undo();
    EXPECT_EQ (value, 0);
}
