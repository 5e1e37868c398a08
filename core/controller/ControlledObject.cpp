#include "core/controller/ControlledObject.h"

#include "core/controller/MainController.h"

namespace quor
{

ControlledObject::ControlledObject (MainController* mc, bool registerAtController)
    : registered (registerAtController && mc != nullptr),
      controller (mc)
{
    if (registered)
        controller->registeredObjects.add (this);
}

ControlledObject::~ControlledObject()
{
    if (registered)
    {
        auto& list = controller->registeredObjects;

        for (int i = list.size(); --i >= 0;)
            if (list.getReference (i).get() == this)
                list.remove (i);
    }

    masterReference.clear();
}

} // namespace quor
