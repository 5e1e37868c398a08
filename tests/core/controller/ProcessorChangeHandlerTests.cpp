#include "core/controller/ProcessorChangeHandler.h"
#include "core/module_model/TestModules.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quor::MainController;
using ChangeType = MainController::ProcessorChangeHandler::EventType;

/** Records the change types; on the first one it can send a further change, as another thread
    would while the listeners are being told.
*/
struct Recorder : public MainController::ProcessorChangeHandler::Listener
{
    void processorListChanged (quor::Processor* module, ChangeType type) override
    {
        types.push_back ((int) type);

        if (sendDuringFirst && types.size() == 1)
            handler->sendProcessorChangeMessage (module, ChangeType::ProcessorsRebuilt, false);
    }

    MainController::ProcessorChangeHandler* handler = nullptr;
    bool sendDuringFirst = false;
    std::vector<int> types;
};
} // namespace

TEST (ProcessorChangeHandler, ChangeSentWhileListenersAreToldIsDeliveredAfterwards)
{
    quor::test::TestController mc;
    quor::test::TestModule module (&mc, "m");
    auto& handler = mc.getProcessorChangeHandler();

    Recorder recorder;
    recorder.handler = &handler;
    recorder.sendDuringFirst = true;
    handler.addProcessorChangeListener (&recorder);

    handler.sendProcessorChangeMessage (&module, ChangeType::TreeAboutToBeCleared, true);
    EXPECT_EQ (recorder.types, (std::vector<int> { 3 }));

    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return recorder.types.size() == 2; }));
    EXPECT_EQ (recorder.types, (std::vector<int> { 3, 2 }));

    // Later sends before the update runs are folded into the last one.
    recorder.sendDuringFirst = false;
    handler.sendProcessorChangeMessage (&module, ChangeType::TreeAboutToBeCleared, false);
    handler.sendProcessorChangeMessage (&module, ChangeType::ProcessorsRebuilt, false);
    quor::test::pumpMessagesFor (100);
    EXPECT_EQ (recorder.types, (std::vector<int> { 3, 2, 2 }));
}
