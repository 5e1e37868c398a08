#pragma once

#include "dsp_graph/core/DspNetwork.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "TestController.h"

#include <gtest/gtest.h>

namespace dravix::test
{

/** A script module that owns networks, as the module tree holds one. */
struct ScriptModule : public quor::JavascriptMidiProcessor,
                      public quor::ProcessorWithScriptingContent,
                      public DspNetwork::Holder
{
    ScriptModule (quor::MainController* mc, bool polyphonic)
        : JavascriptMidiProcessor (mc, "VidedozUZ"), poly (polyphonic)
    {
    }

    quor::Processor* getAsProcessor() override      { return this; }
    bool isPolyphonic() const override              { return poly; }

    const bool poly;
};

/** The smallest concrete node: processing does nothing, bypass calls are recorded. */
struct TestNode : public NodeBase
{
    using NodeBase::NodeBase;

    void process (bral::Types::ProcessBlock&) override      {}
    void processFrame (bral::Types::FrameData&) override    {}
    void reset() override                                   {}

    void setBypassed (bool shouldBeBypassed) override
    {
        bypassCalls.add (shouldBeBypassed);
        NodeBase::setBypassed (shouldBeBypassed);
    }

    juce::Array<bool> bypassCalls;
};

/** Calls the script method of that name with the arguments, as the interpreter does. */
template <typename... Args>
juce::var callScriptMethod (quor::ApiClass& object, const juce::Identifier& name, Args... args)
{
    int index = -1, numArgs = -1;
    object.getIndexAndNumArgsForFunction (name, index, numArgs);

    const juce::var arguments[] = { juce::var(), juce::var (args)... };

    if (numArgs != (int) sizeof... (Args))
    {
        ADD_FAILURE() << "no method " << name.toString() << " with " << sizeof... (Args) << " arguments";
        return {};
    }

    return object.callFunction (index, arguments + 1, numArgs);
}

} // namespace dravix::test
