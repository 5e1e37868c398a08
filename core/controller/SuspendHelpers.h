#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>

namespace quor
{

class MainController;

/** Kill tickets and the queue element that carries deferred work together with its ticket. */
struct SuspendHelpers
{
    /** Keeps the audio thread silent while it exists.

        Taken on any thread but the audio thread. Before the audio thread has processed its first
        block nothing needs silencing, and the object holds no ticket. Moving it hands the ticket
        over and leaves the source empty, so queued work keeps the voices silenced from the moment
        it is queued until it has run.
    */
    class ScopedTicket
    {
    public:
        ScopedTicket() = default;
        explicit ScopedTicket (MainController* mc);
        ~ScopedTicket();

        ScopedTicket (ScopedTicket&& other) noexcept;
        ScopedTicket& operator= (ScopedTicket&& other) noexcept;

        /** The ticket held, or 0 for none. */
        std::uint16_t getTicket() const noexcept   { return ticket; }

    private:
        void release() noexcept;

        MainController* mc = nullptr;
        std::uint16_t ticket = 0;

        JUCE_DECLARE_NON_COPYABLE (ScopedTicket)
    };

    /** The ticket type of queued work that needs no silence: it holds nothing. */
    struct FreeTicket
    {
        FreeTicket() = default;
        explicit FreeTicket (MainController*) noexcept {}
    };

    /** A work item moved around together with its ticket: the element of the queues that carry
        deferred work. Destroying it releases the ticket.
    */
    template <typename WorkItem, typename TicketType>
    struct Suspended
    {
        Suspended() = default;

        Suspended (WorkItem w, MainController* mc)
            : work (std::move (w)), ticket (mc)
        {
        }

        Suspended (Suspended&&) noexcept = default;
        Suspended& operator= (Suspended&&) noexcept = default;

        WorkItem work;
        TicketType ticket;
    };
};

} // namespace quor
