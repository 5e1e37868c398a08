#pragma once

#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"

#include <memory>
#include <vector>

namespace quor::dispatch
{
class Listener;
}

namespace quor::dispatch::library
{

class ProcessorHandler;

/** The dispatch source of one module, built by the module with the main controller's module
    source manager and owned by the module.

    Its fixed slot senders carry name and colour changes (two slots), bypass changes (one slot),
    the module's other change kinds (five slots, numbered by the module model) and attributes 0
    to 31; every further block of 32 attributes has an extra sender from index 4 on. Attribute a
    is slot a % 32 of sender a / 32 + 3.

    Built, sized and destroyed with its module, on the message thread or on the thread that
    loads a preset (never the audio thread); its manager sees it only once it is fully built. Its
    senders may be marked from any thread; `setBypassed` may be called from any thread.
*/
class Processor : public Source
{
public:
    enum SenderIndex
    {
        nameAndColourSender = 0,
        bypassedSender = 1,
        otherChangeSender = 2,
        attributeSender = 3,
        numFixedSenders = 4
    };

    static constexpr int numAttributesPerSender = 32;

    /** Sender indexes are 8-bit, so attributes from 8096 on have no sender. */
    static constexpr int maxNumExtraSenders = 256 - numFixedSenders;

    Processor (ProcessorHandler& handler, SourceOwner& owner, const HashedId& moduleId);
    ~Processor() override;

    /** The module id, replaced by `setDispatchId`. */
    HashedId getDispatchId() const override;

    /** Matches like any source, with the current module id. */
    bool matchesPath (const HashedPath& path) const override;

    /** Replaces the module id that names this source, when the module is renamed. Message
        thread (or another thread that is not the audio thread); readers on other threads see
        either the old or the new id.
    */
    void setDispatchId (const HashedId& newId);

    int getNumSlotSenders() const override;
    SlotSender* getSlotSender (uint8_t index) override;

    /** Stores the flag and, if it changed, marks the bypass slot with the dispatch type. */
    void setBypassed (bool shouldBeBypassed, DispatchType t);
    bool isBypassed() const noexcept            { return bypassed.load(); }

    /** Sizes the attribute senders for the module's attribute count; slot counts never shrink. */
    void setNumAttributes (uint16_t numAttributes);

    /** Registers the listener for the attributes on their senders' queues of the dispatch type:
        one attribute as a single slot, several grouped into one registration per sender.
        Attributes whose sender doesn't exist register nothing.
    */
    void addAttributeListener (Listener* listener, const uint16_t* attributeIndexes,
                               size_t numAttributeIndexes, DispatchType t);

private:
    SlotSender* getExtraSender (int extraIndex) const noexcept;

    std::atomic<bool> bypassed { false };

    // Every id the source had, so that a reader on another thread never sees one freed; a
    // module is renamed rarely.
    juce::CriticalSection renameLock;
    std::vector<std::unique_ptr<HashedId>> dispatchIds;
    std::atomic<const HashedId*> currentDispatchId { nullptr };

    SlotSender fixedSenders[numFixedSenders];

    // The extra senders are owned by the first vector. Readers on other threads find them
    // through a table of pointers that is replaced whole when a sender is added; old tables are
    // kept until the source goes away, so a reader never sees one freed.
    std::vector<std::unique_ptr<SlotSender>> extraSenders;
    std::vector<std::unique_ptr<SlotSender*[]>> extraSenderTables;
    std::atomic<SlotSender* const*> extraSenderTable { nullptr };
    std::atomic<int> numExtraSenders { 0 };

    JUCE_DECLARE_NON_COPYABLE (Processor)
};

} // namespace quor::dispatch::library
