#include "core/controller/SuspendHelpers.h"

#include "core/controller/KillStateHandler.h"

namespace quor
{

SuspendHelpers::ScopedTicket::ScopedTicket (MainController* mainController)
    : mc (mainController)
{
    if (mc != nullptr && mc->getKillStateHandler().hasStarted())
        ticket = mc->getKillStateHandler().requestNewTicket();
}

SuspendHelpers::ScopedTicket::~ScopedTicket()
{
    release();
}

SuspendHelpers::ScopedTicket::ScopedTicket (ScopedTicket&& other) noexcept
    : mc (std::exchange (other.mc, nullptr)),
      ticket (std::exchange (other.ticket, 0))
{
}

SuspendHelpers::ScopedTicket& SuspendHelpers::ScopedTicket::operator= (ScopedTicket&& other) noexcept
{
    if (this != &other)
    {
        release();
        mc = std::exchange (other.mc, nullptr);
        ticket = std::exchange (other.ticket, 0);
    }

    return *this;
}

void SuspendHelpers::ScopedTicket::release() noexcept
{
    if (mc != nullptr && ticket != 0 && mc->getKillStateHandler().hasStarted())
        mc->getKillStateHandler().freeTicket (ticket);

    mc = nullptr;
    ticket = 0;
}

} // namespace quor
