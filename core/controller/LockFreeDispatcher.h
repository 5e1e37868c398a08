#pragma once

#include "core/controller/MainController.h"
#include "core/controller/MultiProducerQueue.h"
#include "resources/Dispatchable.h"

#include <juce_events/juce_events.h>

namespace quor
{

/** Carries work from any thread to the message thread.

    A function is handed in together with the `Dispatchable` it concerns. On the message thread,
    while the voices are not silenced, it runs at once; otherwise it is queued with a weak
    reference to its object and a 30 ms message-thread timer runs it later. While the kill-state
    handler keeps the voices silenced (another thread is changing the module tree) nothing runs:
    jobs wait in the queue until rendering resumes. A job whose object has been destroyed in the
    meantime is skipped; a job handed in without an object runs with a null object.

    It also keeps the list of preset-load listeners.

    One per controller, owned by it; construct and destroy it on the message thread.
    `callOnMessageThread` may be called from any thread and never waits; it allocates only when
    the function's captures do not fit `std::function`'s small buffer, for a thread's first push,
    or when the 1024 reserved jobs are used up. Everything else runs on the message thread.
*/
class MainController::LockFreeDispatcher : public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 30;
    static constexpr size_t queueCapacity = 1024;

    /** A queued function may throw this to end the current drain, like returning `Abort`. The
        jobs after it run on the next tick.
    */
    struct AbortSignal {};

    /** Told that a preset has been loaded. Held by weak reference. */
    class PresetLoadListener
    {
    public:
        virtual ~PresetLoadListener();

        virtual void newPresetLoaded() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLoadListener)
    };

    /** One queued function with the object it concerns. */
    struct Job
    {
        Job() = default;
        Job (Dispatchable* object, Dispatchable::Function f);

        /** Runs the function unless the job was cancelled or its object has died, and stores the
            resulting status.
        */
        MultithreadedQueueHelpers::ReturnStatus run();

        Dispatchable::Status status = Dispatchable::Status::NotDoneYet;
        juce::WeakReference<Dispatchable> object;
        Dispatchable::Function function;
    };

    explicit LockFreeDispatcher (MainController* mc);
    ~LockFreeDispatcher() override;

    /** Runs `f (object)` at once when called on the message thread while the voices are not
        silenced and `f` reports `Done`; otherwise queues it once for the timer. `object` may be
        null. The function is only ever called on the message thread.
    */
    void callOnMessageThread (Dispatchable* object, Dispatchable::Function f);

    /** Drains the queue unless the voices are silenced. Message thread. */
    void timerCallback() override;

    /** Removes every queued job without calling it. Message thread. */
    void clearQueueWithoutCalling();

    /** Adds the listener unless it is already listed, and in either case tells it at once, on
        the calling thread, that a preset has been loaded. Message thread.
    */
    void addPresetLoadListener (PresetLoadListener* l);

    /** Removes every entry of the listener; with null, every entry whose listener has died.
        Message thread.
    */
    void removePresetLoadListener (PresetLoadListener* l);

private:
    bool mayRunNow() const noexcept;

    juce::Array<juce::WeakReference<PresetLoadListener>> presetLoadListeners;
    MultiProducerQueue<Job> jobs { queueCapacity };
    MainController* mc;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LockFreeDispatcher)
    JUCE_DECLARE_NON_COPYABLE (LockFreeDispatcher)
};

} // namespace quor
