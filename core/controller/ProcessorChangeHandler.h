#pragma once

#include "core/controller/MainController.h"

#include <juce_events/juce_events.h>

namespace quor
{

class Processor;

/** Tells the interface when the module tree was cleared or rebuilt.

    Owned by the main controller. A change may be sent from any thread but the audio thread; the
    listeners are always told on the message thread, at once when the sender is the message
    thread and asks for it, otherwise through the asynchronous update. Only one change is kept
    pending: a second send before the update runs replaces the first.
*/
class MainController::ProcessorChangeHandler : private juce::AsyncUpdater
{
public:
    /** What happened to the tree. */
    enum class EventType : int
    {
        ProcessorsRebuilt = 2,      // the tree was cleared or rebuilt
        TreeAboutToBeCleared = 3,   // the tree is about to be cleared
        Nothing = 4                 // no change pending
    };

    /** Held weakly, so a listener need not remove itself. Called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void processorListChanged (Processor* module, EventType type) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ProcessorChangeHandler (MainController* mainController) : mc (mainController) {}
    ~ProcessorChangeHandler() override;

    MainController* getMainController() const noexcept   { return mc; }

    /** Keeps the module and type as the pending change and tells the listeners: at once when
        `synchronous` is set and the caller is the message thread, otherwise on the message
        thread soon.
    */
    void sendProcessorChangeMessage (Processor* module, EventType type, bool synchronous);

    /** Any thread; adding a listener twice keeps one entry. */
    void addProcessorChangeListener (Listener* l);
    void removeProcessorChangeListener (Listener* l);

private:
    void handleAsyncUpdate() override;

    MainController* mc;

    // The pending pair, written by senders on any thread and taken by the notification on the
    // message thread. The count tells the notification whether a sender replaced the pair while
    // the listeners were being told, so that the newer change is not wiped out.
    juce::SpinLock pendingLock;
    Processor* pendingModule = nullptr;
    EventType pendingType = EventType::Nothing;
    juce::uint32 numSends = 0;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProcessorChangeHandler)
};

} // namespace quor
