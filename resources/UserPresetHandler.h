#pragma once

#include "core/controller/ControlledObject.h"
#include "core/controller/MainController.h"
#include "core/runtime/dispatch/SingleValueSource.h"
#include "resources/UserPresetStateManager.h"

#include <atomic>
#include <functional>

namespace quor
{

class Processor;

/** Loads and saves the user presets of a plug-in instance and keeps the state managers whose
    state they carry. Owned by the main controller; message thread.
*/
class MainController::UserPresetHandler
{
public:
    class CustomAutomationData;

    explicit UserPresetHandler (MainController* mainController) : mc (mainController) {}

    /** Adds the state manager unless it is registered already; held by weak reference. */
    void addStateManager (UserPresetStateManager* m)
    {
        for (auto& r : stateManagers)
            if (r.get() == m)
                return;

        stateManagers.add (m);
    }

    int getNumStateManagers() const noexcept    { return stateManagers.size(); }
    UserPresetStateManager* getStateManager (int i) const noexcept   { return stateManagers[i].get(); }

private:
    MainController* mc;
    juce::Array<juce::WeakReference<UserPresetStateManager>> stateManagers;

    JUCE_DECLARE_NON_COPYABLE (UserPresetHandler)
};

//==============================================================================
/** One custom automation slot: a named value with a range that stands between the host, the
    interface and scripts on one side and module attributes or other slots on the other. Every
    new value goes through `call`, which sanitises, clamps and snaps it, hands it to the slot's
    connections and announces it through the slot's value source.

    Reference counted: the handler's slot list, host parameters and meta connections of other
    slots hold it. Build it and set up its flag, range and connections on the message thread
    before it is shared; they are not changed afterwards. `call` and `getLastValue` may be used
    on any thread, the audio thread included: `call` neither locks nor allocates, provided the
    synchronous value listeners don't.
*/
class MainController::UserPresetHandler::CustomAutomationData : public juce::ReferenceCountedObject,
                                                               public dispatch::SourceOwner,
                                                               public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CustomAutomationData>;

    /** A target that receives every value that the slot is called with. */
    class ConnectionBase : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ConnectionBase>;

        ~ConnectionBase() override = default;

        /** True while the target exists. */
        virtual bool isValid() const = 0;

        /** Passes a new slot value to the target; called on the thread that called the slot. */
        virtual void call (float newValue, dispatch::DispatchType t) const = 0;

        /** A name for the connection in editors and messages. */
        virtual juce::String getDisplayString() const = 0;

        /** The target's current value, 0 when there is none. */
        virtual float getLastValue() const = 0;
    };

    class ProcessorConnection;
    class MetaConnection;

    /** Decides which connections a call reaches; an empty filter lets all through. */
    using ConnectionFilter = std::function<bool (const ConnectionBase&)>;

    /** Makes the slot's value source, named by the id, under the controller's custom automation
        source manager.
    */
    CustomAutomationData (MainController& mc, const juce::String& slotId);
    ~CustomAutomationData() override;

    const juce::String& getId() const noexcept                  { return id; }

    /** The value after the last call, in range units. */
    float getLastValue() const noexcept                         { return lastValue.load(); }

    /** Runs a value through the slot: a zero, denormal or non-finite value becomes 0; the value
        is clamped to the range and snapped by it, stored, handed to every connection that the
        filter lets through (none with `DispatchType::notSpecified`) and sent through the value
        source with the dispatch type.
    */
    void call (dispatch::DispatchType t, const ConnectionFilter& connectionFilter, float newValue);

    /** True when one of the connections drives another slot. */
    bool hasMetaConnection() const;

    dispatch::SingleValueSource<float>& getValueSource() noexcept   { return valueSource; }

    /** Whether the plug-in offers the slot to the host as a parameter. */
    bool allowHostAutomation = true;

    /** Normalises the value for the host and snaps every value that the slot is called with. */
    juce::NormalisableRange<float> range;

    /** Called in list order with every value. */
    juce::ReferenceCountedArray<ConnectionBase> connections;

private:
    const juce::String id;
    std::atomic<float> lastValue { 0.0f };
    dispatch::SingleValueSource<float> valueSource;

    JUCE_DECLARE_NON_COPYABLE (CustomAutomationData)
};

/** Sets one attribute of a module to each value of its slot, and announces the change on the
    module's dispatcher unless the value came without notification. The module is held by weak
    reference.
*/
class MainController::UserPresetHandler::CustomAutomationData::ProcessorConnection : public ConnectionBase
{
public:
    /** An attribute index of -1 connects to nothing. */
    ProcessorConnection (Processor* module, int attributeIndex);
    ~ProcessorConnection() override;

    bool isValid() const override;
    void call (float newValue, dispatch::DispatchType t) const override;

    /** Module id + "::" + the attribute's name, or "Dangling connection". */
    juce::String getDisplayString() const override;
    float getLastValue() const override;

private:
    juce::WeakReference<Processor> processor;
    const int index;
};

/** Drives another slot: calls it with each value of its own slot and the same dispatch type. */
class MainController::UserPresetHandler::CustomAutomationData::MetaConnection : public ConnectionBase
{
public:
    explicit MetaConnection (CustomAutomationData::Ptr targetSlot);

    bool isValid() const override;
    void call (float newValue, dispatch::DispatchType t) const override;

    /** "Automation: " + the target slot's id. */
    juce::String getDisplayString() const override;
    float getLastValue() const override;

private:
    const CustomAutomationData::Ptr target;
};

} // namespace quor
