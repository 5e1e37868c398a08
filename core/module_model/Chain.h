#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class FactoryType;
class Processor;

/** The interface of every module that holds child modules of one kind: modulator, MIDI
    processor and effect chains and the sound generator containers. It names the module that owns
    the chain, the chain's edit interface and the factory type that creates its modules.

    Implemented by the concrete chains, which own their handler and factory. Used outside the
    audio thread.
*/
class Chain
{
public:
    class Handler;

    /** The module that owns the chain. */
    virtual Processor* getParentProcessor() = 0;
    virtual const Processor* getParentProcessor() const = 0;

    virtual Handler* getHandler() = 0;
    virtual const Handler* getHandler() const = 0;

    virtual ~Chain() = default;

    /** Takes ownership of the factory and deletes the previous one; the same pointer again
        changes nothing.
    */
    virtual void setFactoryType (FactoryType* newFactoryType) = 0;

    /** The factory in use, owned by the chain. */
    virtual FactoryType* getFactoryType() const = 0;
};

//==============================================================================
/** The edit interface of a chain: add a module before a sibling, remove one with or without
    deleting it, read and count the modules, clear the chain or empty it asynchronously. Two lists
    of listeners are told of every change.

    Every concrete handler follows one contract. `add` inserts at the sibling's index (appends for
    a null or foreign sibling), prepares the module and makes the chain its parent (each kind of
    handler in its own order), takes the controller's iterator lock and then its audio lock (each
    only while the chain is on air), gives the module the chain's on-air state, inserts it,
    releases the locks (audio first), and then tells `listeners` `Added`. `remove` tells
    `listeners` `Removed` while the module is still in the chain, takes the same locks, takes the
    module off air, removes it, releases the locks and deletes the module when asked to. `clear`
    tells `listeners` `Cleared` and then deletes every module without a controller lock.

    Owned by its chain. Edits run outside the audio thread; listeners are called synchronously on
    the thread that changes the chain, under their list's own lock, and must not add or remove
    entries of the list that is notifying them.
*/
class Chain::Handler
{
public:
    /** Told of the changes of a chain. Held by weak reference; a destroyed listener is skipped. */
    class Listener
    {
    public:
        enum EventType
        {
            Added = 0,
            Removed = 1,
            BypassChanged = 2,
            Cleared = 3
        };

        virtual ~Listener();

        virtual void processorChanged (EventType t, Processor* p) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    virtual ~Handler();

    virtual void add (Processor* newProcessor, Processor* siblingToInsertBefore) = 0;
    virtual void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) = 0;

    virtual Processor* getProcessor (int index) = 0;
    virtual const Processor* getProcessor (int index) const = 0;

    /** Only the effect chain moves its modules. */
    virtual void moveProcessor (Processor* p, int delta);

    virtual int getNumProcessors() const = 0;
    virtual void clear() = 0;

    //==============================================================================
    /** Adds the listener unless it is already listed. */
    void addListener (Listener* l);

    /** Removes every entry of the listener; with null, every entry whose listener is gone. */
    void removeListener (Listener* l);

    void addAfterChangeListener (Listener* l);
    void removeAfterChangeListener (Listener* l);

    /** Calls every live listener of the list, in order, under the list's lock. */
    void notifyListeners (Listener::EventType t, Processor* p);
    void notifyAfterChangeListeners (Listener::EventType t, Processor* p);

    /** Empties the chain without deleting anything on the calling path: takes the parent (when
        given) and its subtree off air under the iterator and audio locks (only while it is on
        air), then removes the modules one by one without deleting them and hands each to the
        controller's asynchronous module handler, which deletes it later on the message thread.
    */
    void clearAsync (Processor* parent);

private:
    using ListenerList = juce::Array<juce::WeakReference<Listener>>;

    static void addTo (ListenerList& list, juce::CriticalSection& lock, Listener* l);
    static void removeFrom (ListenerList& list, juce::CriticalSection& lock, Listener* l);
    static void notify (const ListenerList& list, juce::CriticalSection& lock, Listener::EventType t, Processor* p);

    juce::CriticalSection listenerLock;
    ListenerList listeners;

    juce::CriticalSection afterChangeListenerLock;
    ListenerList afterChangeListeners;
};

} // namespace quor
