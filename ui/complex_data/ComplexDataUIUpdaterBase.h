#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The change events of a complex data object and the listeners that receive them.

    Events are delivered synchronously on the thread that sends them. Add and remove listeners on
    the message thread; the listener list has no lock of its own.
*/
class ComplexDataUIUpdaterBase
{
public:
    enum class EventType
    {
        ContentChange,
        ContentRedirected,
        DisplayIndex
    };

    /** Receives the events of the data objects it was added to. */
    class EventListener
    {
    public:
        virtual ~EventListener();

        virtual void onComplexDataEvent (EventType type, juce::var data) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventListener)
    };

    ComplexDataUIUpdaterBase() = default;
    virtual ~ComplexDataUIUpdaterBase();

    void addEventListener (EventListener* l);
    void removeEventListener (EventListener* l);

    /** Announces new content to every living listener. */
    void sendContentChangeMessage (juce::var data = {});

private:
    juce::Array<juce::WeakReference<EventListener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataUIUpdaterBase)
};

} // namespace quor
