#include "core/controller/ControlledObject.h"

#include "core/controller/MainController.h"

namespace quor
{

ControlledObject::ControlledObject (MainController* mc, bool registerAtController)
    : registered (registerAtController && mc != nullptr),
      controller (mc)
{
    if (registered.load())
    {
        // The holder is made here, on the constructing thread, so that weak references taken
        // later on other threads never race to create it.
        masterReference.getSharedPointer (this);
        controller->registerControlledObject (this);
    }
}

ControlledObject::~ControlledObject()
{
    if (registered.exchange (false))
        controller->unregisterControlledObject (this);

    masterReference.clear();
}

} // namespace quor
