#pragma once

#include "TestController.h"
#include "ThreadTestHelpers.h"
#include "core/controller/LockHelpers.h"
#include "core/module_model/Chain.h"
#include "core/module_model/FactoryType.h"
#include "core/module_model/Processor.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

#include <memory>
#include <vector>

namespace quor::test
{

/** Counts the live test modules, so that a test can wait until the modules it handed to the
    controller's asynchronous module handler are deleted.
*/
struct LiveModuleCount
{
    LiveModuleCount() noexcept              { ++getCount(); }
    ~LiveModuleCount()                      { --getCount(); }

    static std::atomic<int>& getCount() noexcept
    {
        static std::atomic<int> count { 0 };
        return count;
    }
};

/** Runs the message loop until every test module is deleted; false when some are left. */
inline bool waitForQueuedDeletions()
{
    return pumpMessagesUntil ([] { return LiveModuleCount::getCount().load() == 0; });
}

/** A leaf module with `numAttributes` atomic attributes named "Attribute0", "Attribute1" ...
    Its attributes are written into its state tree as properties of the same names.
*/
class TestModule : public Processor
{
public:
    TestModule (MainController* mc, const juce::String& id, int numAttributes = 0)
        : Processor (mc, id, 1),
          attributes ((size_t) numAttributes)
    {
        for (int i = 0; i < numAttributes; ++i)
            parameterNames.add (juce::Identifier ("Attribute" + juce::String (i)));

        getDispatcher().setNumAttributes ((uint16_t) numAttributes);
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "TestModule"; }
    juce::String getDescription() const override                { return "test module"; }

    float getAttribute (int index) const override
    {
        return juce::isPositiveAndBelow (index, (int) attributes.size()) ? attributes[(size_t) index].load() : 0.0f;
    }

    void setInternalAttribute (int index, float newValue) override
    {
        if (juce::isPositiveAndBelow (index, (int) attributes.size()))
            attributes[(size_t) index].store (newValue);
    }

    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

    juce::ValueTree exportAsValueTree() const override
    {
        auto v = Processor::exportAsValueTree();

        for (int i = 0; i < (int) attributes.size(); ++i)
            v.setProperty (parameterNames[i], getAttribute (i), nullptr);

        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        Processor::restoreFromValueTree (v);

        for (int i = 0; i < (int) attributes.size(); ++i)
            setInternalAttribute (i, (float) v.getProperty (parameterNames[i], 0.0f));
    }

private:
    std::vector<std::atomic<float>> attributes;
    LiveModuleCount counted;
};

class TestChain;

/** Creates "TestModule" (two attributes) and "TestChain" modules for the chains below. */
class TestFactory : public FactoryType
{
public:
    explicit TestFactory (Processor* ownerModule)
        : FactoryType (ownerModule)
    {
        types.add ({ "TestModule", "Test Module" });
        types.add ({ "TestChain", "Test Chain" });
    }

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return types; }

    juce::Array<ProcessorEntry> types;
};

/** The handler of the test chains, following the contract of every concrete handler in the
    order of the MIDI processor chain: prepare, then parent, then insert under the iterator and
    audio locks while the chain is on air.
*/
class TestHandler : public Chain::Handler
{
public:
    explicit TestHandler (Processor& chainModule) : owner (chainModule) {}

    ~TestHandler() override
    {
        // Modules still held at this point (the chain's destructor empties it first) go with it.
        modules.clear (true);
    }

    void add (Processor* p, Processor* sibling) override
    {
        auto* mc = owner.getMainController();
        const auto index = modules.indexOf (sibling);

        p->prepareToPlay (owner.getSampleRate(), owner.getBlockSize());
        p->setParentProcessor (&owner);

        {
            const auto onAir = owner.isOnAir();
            LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
            LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

            p->setIsOnAir (onAir);
            modules.insert (index, p);
        }

        notifyListeners (Listener::Added, p);
    }

    void remove (Processor* p, bool deleteProcessor = true) override
    {
        auto* mc = owner.getMainController();
        notifyListeners (Listener::Removed, p);

        {
            const auto onAir = owner.isOnAir();
            LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, onAir);
            LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, onAir);

            p->setIsOnAir (false);
            modules.removeObject (p, false);
        }

        if (deleteProcessor)
            delete p;
    }

    Processor* getProcessor (int index) override                { return modules[index]; }
    const Processor* getProcessor (int index) const override    { return modules[index]; }
    int getNumProcessors() const override                       { return modules.size(); }

    void clear() override
    {
        notifyListeners (Listener::Cleared, nullptr);
        modules.clear (true);
    }

private:
    Processor& owner;
    juce::OwnedArray<Processor> modules;
};

/** The chain part shared by the test chains: internal chains first, then the handler's modules.
    `Base` is a module class that also is a `Chain`.
*/
template <class Base>
class TestChainBase : public Base
{
public:
    template <typename... Args>
    TestChainBase (MainController* mc, const juce::String& id, int numChains, Args... extra);

    ~TestChainBase() override
    {
        handler.clearAsync (this);
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::String getDescription() const override                { return "test chain"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    int getNumInternalChains() const override                   { return internalChains.size(); }
    int getNumChildProcessors() const override                  { return internalChains.size() + handler.getNumProcessors(); }

    Processor* getChildProcessor (int index) override
    {
        return index < internalChains.size() ? internalChains[index] : handler.getProcessor (index - internalChains.size());
    }

    const Processor* getChildProcessor (int index) const override
    {
        return index < internalChains.size() ? internalChains[index] : handler.getProcessor (index - internalChains.size());
    }

    Processor* getParentProcessor() override                    { return Processor::getParentProcessor(); }
    const Processor* getParentProcessor() const override        { return Processor::getParentProcessor(); }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }

    void setFactoryType (FactoryType* newFactory) override
    {
        if (newFactory != factory.get())
            factory.reset (newFactory);
    }

    FactoryType* getFactoryType() const override                { return factory.get(); }

    juce::OwnedArray<Processor> internalChains;

protected:
    TestHandler handler { *this };
    std::unique_ptr<FactoryType> factory;

private:
    LiveModuleCount counted;
};

/** A module that is a chain and nothing else. */
struct ChainModule : public Processor,
                     public Chain
{
    ChainModule (MainController* mc, const juce::String& id) : Processor (mc, id, 1) {}
};

/** A chain of test modules, type "TestChain". */
class TestChain : public TestChainBase<ChainModule>
{
public:
    TestChain (MainController* mc, const juce::String& id, int numInternalChains = 0)
        : TestChainBase<ChainModule> (mc, id, numInternalChains)
    {
    }

    juce::Identifier getType() const override                   { return "TestChain"; }
};

template <class Base>
template <typename... Args>
TestChainBase<Base>::TestChainBase (MainController* mc, const juce::String& id, int numChains, Args... extra)
    : Base (mc, id, extra...)
{
    for (int i = 0; i < numChains; ++i)
    {
        auto* internal = new TestChain (mc, "Internal" + juce::String (i));
        internalChains.add (internal);
        internal->setParentProcessor (this);
    }

    setFactoryType (new TestFactory (this));
}

inline Processor* TestFactory::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwner();

    if (ownerModule == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0:  return new TestModule (ownerModule->getMainController(), id, 2);
        case 1:  return new TestChain (ownerModule->getMainController(), id);
        default: return nullptr;
    }
}

/** A sound generator whose only children are its internal chains. */
class TestSynth : public ModulatorSynth
{
public:
    TestSynth (MainController* mc, const juce::String& id, int numChains)
        : ModulatorSynth (mc, id, 8)
    {
        finaliseModChains();

        for (int i = 0; i < numChains; ++i)
        {
            auto* internal = new TestChain (mc, id + "Chain" + juce::String (i));
            internalChains.add (internal);
        }

        setParentProcessor (nullptr);
    }

    ProcessorEditorBody* createEditor() override                { return nullptr; }
    juce::Identifier getType() const override                   { return "TestSynth"; }
    juce::String getDescription() const override                { return "test synth"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    int getNumInternalChains() const override                   { return internalChains.size(); }
    int getNumChildProcessors() const override                  { return internalChains.size(); }
    Processor* getChildProcessor (int index) override           { return internalChains[index]; }
    const Processor* getChildProcessor (int index) const override { return internalChains[index]; }

    TestChain* getInternalChain (int index) const               { return static_cast<TestChain*> (internalChains[index]); }

private:
    juce::OwnedArray<Processor> internalChains;
    LiveModuleCount counted;
};

/** The root of a test module tree, type "SynthChain": a synth chain whose children and internal
    chains are the generic test ones, so that any test module can be added to it.
*/
class TestRootChain : public TestChainBase<ModulatorSynthChain>
{
public:
    TestRootChain (MainController* mc, const juce::String& id, int numChains = 0)
        : TestChainBase<ModulatorSynthChain> (mc, id, numChains, 64)
    {
    }

    juce::Identifier getType() const override                   { return "SynthChain"; }
};

/** A controller whose main synth chain is set by the test. */
struct ModuleTestController : public TestController
{
    ModulatorSynthChain* getMainSynthChain() override               { return root; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return root; }

    ModulatorSynthChain* root = nullptr;
};

} // namespace quor::test
