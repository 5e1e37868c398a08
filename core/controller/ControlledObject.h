#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class MainController;

/** The base through which modules, data objects and interface components reach their main
    controller, and through it each other.

    Built with the controller it belongs to. When registered, the controller keeps a weak
    reference to it and calls `controllerGone` while it is destroyed. Construct, destroy and
    register on the message thread.
*/
class ControlledObject
{
public:
    explicit ControlledObject (MainController* mc, bool registerAtController = false);
    virtual ~ControlledObject();

    MainController* getMainController() noexcept               { return controller; }
    const MainController* getMainController() const noexcept   { return controller; }

    /** Called by a dying controller on registered objects that are still alive. */
    virtual void controllerGone() {}

private:
    friend class MainController;

    bool registered;
    MainController* controller;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlledObject)
    JUCE_DECLARE_NON_COPYABLE (ControlledObject)
};

} // namespace quor
