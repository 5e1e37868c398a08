#include "scripting/engine/ConstScriptingObject.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "TestController.h"

#include <gtest/gtest.h>

namespace
{
    /** A script module as the module tree holds it: a MIDI processor with scripting content. */
    struct ScriptModule : public quor::JavascriptMidiProcessor,
                          public quor::ProcessorWithScriptingContent
    {
        using JavascriptMidiProcessor::JavascriptMidiProcessor;

        quor::Processor* getAsProcessor() override          { return this; }
    };

    struct ModuleReference : public quor::ConstScriptingObject
    {
        explicit ModuleReference (quor::ProcessorWithScriptingContent* p) : ConstScriptingObject (p, 0) {}

        juce::Identifier getObjectName() const override    { return "ModuleReference"; }
    };
}

TEST (ScriptingObject, ForgetsItsModuleOnceTheModuleIsDeleted)
{
    quor::test::TestController mc;
    auto module = std::make_unique<ScriptModule> (&mc, "Interface");

    const ModuleReference reference (module.get());
    EXPECT_EQ (reference.getScriptProcessor(), module.get());
    EXPECT_EQ (reference.getProcessor(), static_cast<quor::Processor*> (module.get()));

    module.reset();

    EXPECT_EQ (reference.getScriptProcessor(), nullptr);
    EXPECT_EQ (reference.getProcessor(), nullptr);
}
