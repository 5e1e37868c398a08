#pragma once

#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/SourceManager.h"
#include "core/runtime/dispatch/library/Processor.h"

#include <functional>

namespace quor::dispatch::library
{

/** The source manager of every module source (id "modules"), owned by the main controller, with
    the listeners that turn module events into calls of a callback.

    Build and destroy it on the message thread, after the dispatch root. Each listener calls its
    callback on the thread that flushes the queue it registered on: the message thread for the
    asynchronous queues, the marking thread (or the message thread) for the synchronous one.
*/
class ProcessorHandler : public SourceManager,
                         public ListenerOwner
{
public:
    explicit ProcessorHandler (RootObject& root);

    //==============================================================================
    /** Tells its callback the module source and its current bypass state for every event it
        registered for (normally slot 0 of the "bypassed" sender).
    */
    class BypassListener : public Listener
    {
    public:
        using Callback = std::function<void (Processor* source, bool isBypassed)>;

        BypassListener (RootObject& root, Callback callbackToUse);
        ~BypassListener() override;

        void slotChanged (const ListenerQueue::EventData& e) override;

    private:
        const Callback callback;
    };

    //==============================================================================
    /** Tells its callback the module source and the attribute index, once for every changed
        attribute it registered for (see `Processor::addAttributeListener`), in ascending order.
    */
    class AttributeListener : public Listener
    {
    public:
        using Callback = std::function<void (Processor* source, uint16_t attributeIndex)>;

        AttributeListener (RootObject& root, Callback callbackToUse);
        ~AttributeListener() override;

        void slotChanged (const ListenerQueue::EventData& e) override;

    private:
        const Callback callback;
    };

    //==============================================================================
    /** Tells its callback the module source when one of its other change kinds changes: every
        kind for the filter 0, otherwise only the kind (slot of the "other" sender) it names.
    */
    class OtherChangeListener : public Listener
    {
    public:
        using Callback = std::function<void (Processor* source)>;

        OtherChangeListener (RootObject& root, Callback callbackToUse, int slotFilterToUse = 0);
        ~OtherChangeListener() override;

        /** Registers on the asynchronous queue of the source's "other" sender: one slot, or the
            whole sender for the filter 0.
        */
        void registerWithSource (Processor& source);

        void slotChanged (const ListenerQueue::EventData& e) override;

        int getSlotFilter() const noexcept      { return slotFilter; }

    private:
        const Callback callback;
        const int slotFilter;
    };
};

} // namespace quor::dispatch::library
