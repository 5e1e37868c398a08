#include "core/module_model/CustomAutomationParameter.h"
#include "core/module_model/TestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using namespace quor;
using quor::test::TestController;
using quor::test::TestModule;
using DispatchType = dispatch::DispatchType;
using Slot = MainController::UserPresetHandler::CustomAutomationData;

namespace
{
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto denormal = std::numeric_limits<float>::denorm_min();

    /** Records every value it is called with and the dispatch type. */
    struct RecordingConnection : public Slot::ConnectionBase
    {
        bool isValid() const override                       { return true; }
        juce::String getDisplayString() const override      { return "Recorder"; }
        float getLastValue() const override                 { return values.empty() ? 0.0f : values.back(); }

        void call (float v, DispatchType t) const override
        {
            values.push_back (v);
            types.push_back (t);
        }

        mutable std::vector<float> values;
        mutable std::vector<DispatchType> types;
    };

    /** Records the normalised values that a parameter reports to its listeners. */
    struct HostRecorder : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override      { values.push_back (v); }
        void parameterGestureChanged (int, bool) override       {}

        std::vector<float> values;
    };

    struct CustomAutomationTest : public testing::Test
    {
        Slot::Ptr makeSlot (const juce::String& id, juce::NormalisableRange<float> range)
        {
            Slot::Ptr s = new Slot (mc, id);
            s->range = std::move (range);
            return s;
        }

        /** A parameter for a new slot with the range, a recording connection on the slot and a
            recorder on the parameter.
        */
        void makeParameter (juce::NormalisableRange<float> range)
        {
            slot = makeSlot ("Volume", std::move (range));
            connection = new RecordingConnection();
            slot->connections.add (connection);

            parameter = std::make_unique<CustomAutomationParameter> (slot);
            parameter->addListener (&host);
        }

        TestController mc;
        Slot::Ptr slot;
        juce::ReferenceCountedObjectPtr<RecordingConnection> connection;
        std::unique_ptr<CustomAutomationParameter> parameter;
        HostRecorder host;
    };
}

//==============================================================================
TEST_F (CustomAutomationTest, SlotCallSanitisesClampsAndSnapsTheValue)
{
    const auto snapToSevens = juce::NormalisableRange<float> (0.0f, 100.0f,
                                                              [] (float s, float e, float p) { return s + (e - s) * p; },
                                                              [] (float s, float e, float v) { return (v - s) / (e - s); },
                                                              [] (float, float, float v) { return 7.0f * std::round (v / 7.0f); });

    struct Case { juce::NormalisableRange<float> range; float input; float expected; };

    const Case cases[] = {
        { { 0.0f, 100.0f }, 25.0f, 25.0f },
        { { 0.0f, 100.0f }, -5.0f, 0.0f },
        { { 0.0f, 100.0f }, 120.0f, 100.0f },
        { { -10.0f, 10.0f }, notANumber, 0.0f },
        { { -10.0f, 10.0f }, infinity, 0.0f },
        { { -10.0f, 10.0f }, -infinity, 0.0f },
        { { -10.0f, 10.0f }, denormal, 0.0f },
        { { 5.0f, 10.0f }, notANumber, 5.0f },                     // zero first, then clamped
        { { 0.0f, 100.0f, 5.0f }, 12.4f, 10.0f },
        { { 0.0f, 100.0f, 5.0f }, 12.5f, 15.0f },
        { { 0.0f, 100.0f, 40.0f }, 100.0f, 100.0f },        // snaps to 120, clamped again
        { { 0.0f, 100.0f, 30.0f }, 100.0f, 90.0f },
        { snapToSevens, 30.0f, 28.0f },
    };

    for (const auto& c : cases)
    {
        auto s = makeSlot ("Slot", c.range);
        s->call (DispatchType::synchronous, {}, c.input);
        EXPECT_FLOAT_EQ (s->getLastValue(), c.expected) << "input " << c.input << " in " << c.range.start << ".." << c.range.end;
    }
}

TEST_F (CustomAutomationTest, SlotCallReachesFilteredConnectionsAndValueListenersOnlyWithNotification)
{
    auto s = makeSlot ("Slot", { 0.0f, 10.0f });
    juce::ReferenceCountedObjectPtr<RecordingConnection> first (new RecordingConnection()), second (new RecordingConnection());
    s->connections.add (first);
    s->connections.add (second);

    std::vector<float> heard;
    dispatch::SingleValueSource<float>::Listener listener (mc.getRootDispatcher(), [&] (int, float v) { heard.push_back (v); });
    listener.registerSource (s->getValueSource(), DispatchType::synchronous);

    s->call (DispatchType::synchronous, {}, 3.0f);
    s->call (DispatchType::allQueues, [&] (const Slot::ConnectionBase& c) { return &c == second.get(); }, 4.0f);
    s->call (DispatchType::notSpecified, {}, 5.0f);

    EXPECT_EQ (first->values, (std::vector<float> { 3.0f }));
    EXPECT_EQ (second->values, (std::vector<float> { 3.0f, 4.0f }));
    EXPECT_EQ (second->types, (std::vector<DispatchType> { DispatchType::synchronous, DispatchType::allQueues }));
    EXPECT_EQ (heard, (std::vector<float> { 3.0f, 4.0f }));
    EXPECT_EQ (s->getLastValue(), 5.0f);
    EXPECT_EQ (s->getValueSource().getValue(), 5.0f);
}

TEST_F (CustomAutomationTest, ConnectionsDriveModuleAttributesAndOtherSlots)
{
    auto module = std::make_unique<TestModule> (&mc, "Gain", 2);
    auto target = makeSlot ("Target", { 0.0f, 1.0f, 0.5f });
    auto s = makeSlot ("Source", { 0.0f, 1.0f });

    Slot::ConnectionBase::Ptr toModule (new Slot::ProcessorConnection (module.get(), 1));
    Slot::ConnectionBase::Ptr toSlot (new Slot::MetaConnection (target));
    s->connections.add (toModule);
    s->connections.add (toSlot);

    s->call (DispatchType::synchronous, {}, 0.7f);

    EXPECT_FLOAT_EQ (module->getAttribute (1), 0.7f);
    EXPECT_FLOAT_EQ (toModule->getLastValue(), 0.7f);
    EXPECT_EQ (toModule->getDisplayString(), "Gain::Attribute1");
    EXPECT_FLOAT_EQ (target->getLastValue(), 0.5f);     // snapped by the target's own range
    EXPECT_FLOAT_EQ (toSlot->getLastValue(), 0.5f);
    EXPECT_EQ (toSlot->getDisplayString(), "Automation: Target");

    module.reset();
    EXPECT_FALSE (toModule->isValid());
    EXPECT_EQ (toModule->getDisplayString(), "Dangling connection");
    EXPECT_EQ (toModule->getLastValue(), 0.0f);
    s->call (DispatchType::synchronous, {}, 0.2f);
    EXPECT_FLOAT_EQ (target->getLastValue(), 0.0f);
}

//==============================================================================
TEST_F (CustomAutomationTest, ParameterTakesItsIdAndNameFromTheSlotAndAnswersFixedQuestions)
{
    makeParameter ({ -10.0f, 10.0f });

    EXPECT_EQ (parameter->getParameterID(), "Volume");
    EXPECT_EQ (parameter->getName (100), "Volume");
    EXPECT_EQ (parameter->getLabel(), "");
    EXPECT_EQ (parameter->getDefaultValue(), 0.0f);
    EXPECT_TRUE (parameter->isAutomatable());

    // The text of a value is the normalised value, and reading it back gives that value.
    EXPECT_EQ (parameter->getText (0.75f, 100), "0.75");

    struct Case { const char* text; float expected; };

    for (const auto& c : { Case { "0.75", 0.75f }, Case { "0.3 dB", 0.3f }, Case { "-2", -2.0f }, Case { "loud", 0.0f } })
        EXPECT_FLOAT_EQ (parameter->getValueForText (c.text), c.expected) << c.text;
}

TEST_F (CustomAutomationTest, ParameterIsMetaExactlyWhenTheSlotDrivesAnotherSlot)
{
    TestModule module (&mc, "Gain", 2);
    makeParameter ({ 0.0f, 1.0f });

    slot->connections.add (new Slot::ProcessorConnection (&module, 0));
    slot->connections.add (new Slot::ProcessorConnection (&module, 1));
    EXPECT_FALSE (parameter->isMetaParameter());

    slot->connections.insert (1, new Slot::MetaConnection (makeSlot ("Other", { 0.0f, 1.0f })));
    EXPECT_TRUE (parameter->isMetaParameter());
}

TEST_F (CustomAutomationTest, HostValueGoesIntoTheSlotAndIsReportedOnceAfterSnapping)
{
    const auto skewed = juce::NormalisableRange<float> (0.0f, 100.0f, 0.0f, 0.5f);
    const auto squared = juce::NormalisableRange<float> (0.0f, 100.0f,
                                                         [] (float s, float e, float p) { return s + (e - s) * p * p; },
                                                         [] (float s, float e, float v) { return std::sqrt ((v - s) / (e - s)); });

    struct Case { juce::NormalisableRange<float> range; float hostValue; float slotValue; float reported; };

    const Case cases[] = {
        { { 0.0f, 100.0f }, 0.5f, 50.0f, 0.5f },
        { { 0.0f, 100.0f, 30.0f }, 0.5f, 60.0f, 0.6f },
        { { -10.0f, 10.0f, 1.0f }, 0.52f, 0.0f, 0.5f },
        { skewed, 0.25f, 6.25f, 0.25f },
        { squared, 0.5f, 25.0f, 0.5f },
        { { -10.0f, 10.0f }, notANumber, 0.0f, 0.5f },
        { { -10.0f, 10.0f }, infinity, 10.0f, 1.0f },
        { { -10.0f, 10.0f }, -infinity, -10.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostValue);
        host.values.clear();
        makeParameter (c.range);

        parameter->setValue (c.hostValue);

        EXPECT_FLOAT_EQ (slot->getLastValue(), c.slotValue);
        ASSERT_EQ (host.values.size(), 1u);
        EXPECT_FLOAT_EQ (host.values[0], c.reported);
        EXPECT_FLOAT_EQ (parameter->getValue(), c.reported);

        // The host change reaches the slot's connections once, synchronously.
        EXPECT_EQ (connection->values.size(), 1u);
        EXPECT_EQ (connection->types, (std::vector<DispatchType> { DispatchType::synchronous }));

        parameter->removeListener (&host);
    }
}

TEST_F (CustomAutomationTest, SlotChangesReachTheHostWithoutEchoingIntoTheSlot)
{
    makeParameter ({ 0.0f, 100.0f, 1.0f });

    slot->call (DispatchType::synchronous, {}, 25.0f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f);
    EXPECT_EQ (host.values, (std::vector<float> { 0.25f }));
    EXPECT_EQ (connection->values, (std::vector<float> { 25.0f }));

    // Changes from another thread are reported on that thread.
    std::thread scriptThread ([this] { slot->call (DispatchType::synchronous, {}, 75.0f); });
    scriptThread.join();
    EXPECT_EQ (host.values, (std::vector<float> { 0.25f, 0.75f }));
    EXPECT_EQ (connection->values, (std::vector<float> { 25.0f, 75.0f }));

    // A quiet change is visible to the host's next read but not announced.
    slot->call (DispatchType::notSpecified, {}, 40.0f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.4f);
    EXPECT_EQ (host.values.size(), 2u);

    // A later host change still goes through: the forwarding guard was lifted again.
    parameter->setValue (0.1f);
    EXPECT_FLOAT_EQ (slot->getLastValue(), 10.0f);
    EXPECT_EQ (host.values, (std::vector<float> { 0.25f, 0.75f, 0.1f }));
}

TEST_F (CustomAutomationTest, NonFiniteSlotValuesReachTheHostAsZero)
{
    struct Case { juce::NormalisableRange<float> range; float slotValue; float reported; };

    const Case cases[] = {
        { { 0.0f, 100.0f }, infinity, 0.0f },
        { { 0.0f, 100.0f }, notANumber, 0.0f },
        { { -10.0f, 10.0f }, infinity, 0.5f },
        { { -10.0f, 10.0f }, -infinity, 0.5f },
        { { -10.0f, 10.0f }, notANumber, 0.5f },
        { { -10.0f, 10.0f }, denormal, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slotValue);
        host.values.clear();
        makeParameter (c.range);

        // Straight into the value source, past the slot's own sanitising.
        slot->getValueSource().setValue (c.slotValue, DispatchType::synchronous);

        EXPECT_EQ (host.values, (std::vector<float> { c.reported }));
        parameter->removeListener (&host);
    }
}

TEST_F (CustomAutomationTest, ParameterKeepsItsSlotAliveAndLetsGoOfItWhenDestroyed)
{
    makeParameter ({ 0.0f, 1.0f });
    const auto* slotObject = slot.get();
    const auto referencesWithParameter = slotObject->getReferenceCount();

    parameter->removeListener (&host);
    parameter.reset();
    EXPECT_EQ (slotObject->getReferenceCount(), referencesWithParameter - 1);

    // The slot no longer reports to the destroyed parameter, and a new parameter works.
    slot->call (DispatchType::synchronous, {}, 0.3f);
    parameter = std::make_unique<CustomAutomationParameter> (slot);
    parameter->addListener (&host);
    slot->call (DispatchType::synchronous, {}, 0.6f);
    EXPECT_EQ (host.values, (std::vector<float> { 0.6f }));
}
