#pragma once

#include "core/controller/MainController.h"
#include "core/controller/MultiProducerQueue.h"
#include "core/runtime/LockfreeAsyncUpdater.h"
#include "resources/Dispatchable.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace quor
{

class Processor;

/** The console of a plug-in instance: script errors, script output and controller events.

    Writers on any thread only queue the message and mark the handler as changed; on the message
    thread the lock-free async updater's tick (every 30 ms) moves the queued messages into the
    console document, one line per message, in the order each thread wrote them.

    At most `queueCapacity` messages wait between two ticks; a write beyond that is dropped and
    counted. The audio thread never writes: its messages are dropped and counted too, so a write
    there costs one thread lookup and one atomic increment and never allocates.

    One per controller, owned by it; construct and destroy it on the message thread.
    `writeToConsole` may be called from any thread and never waits; the document is changed on the
    message thread under `getLock`.
*/
class MainController::CodeHandler : public Dispatchable,
                                    public LockfreeAsyncUpdater
{
public:
    static constexpr int queueCapacity = 8192;

    /** One queued message. `level` is 0 for a plain message and 1 for an error. */
    struct ConsoleMessage
    {
        int level = 0;
        juce::WeakReference<Processor> processor;
        juce::String text;
    };

    explicit CodeHandler (MainController* mc);
    ~CodeHandler() override;

    /** Queues a message of the given level written by the module (which may be null). Any
        thread; never waits.
    */
    void writeToConsole (const juce::String& text, int level, Processor* p);

    /** Moves the queued messages into the console document. Message thread. */
    void handleAsyncUpdate() override;

    juce::CodeDocument& getConsoleData() noexcept           { return consoleData; }

    /** Held while the console document is changed. */
    juce::CriticalSection& getLock() const noexcept         { return lock; }

    /** Messages written but not yet moved into the document. */
    int getNumPendingMessages() const noexcept              { return numPending.load(); }

    /** Messages dropped because the queue was full or they were written on the audio thread. */
    int getNumDroppedMessages() const noexcept              { return numDropped.load(); }

private:
    mutable juce::CriticalSection lock;
    MultiProducerQueue<ConsoleMessage> consoleQueue { (size_t) queueCapacity };
    juce::CodeDocument consoleData;
    MainController* mc;

    std::atomic<int> numPending { 0 };
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (CodeHandler)
};

} // namespace quor
