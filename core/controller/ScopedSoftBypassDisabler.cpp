#include "core/controller/ScopedSoftBypassDisabler.h"

#include "core/controller/MainController.h"

namespace quor
{

ScopedSoftBypassDisabler::ScopedSoftBypassDisabler (MainController* mc)
    : ControlledObject (mc),
      previousState (mc->allowSoftBypassRamps.exchange (false))
{
}

ScopedSoftBypassDisabler::~ScopedSoftBypassDisabler()
{
    getMainController()->allowSoftBypassRamps.store (previousState);
}

} // namespace quor
