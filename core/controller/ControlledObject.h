#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

class MainController;

/** The base through which modules, data objects, pools, file handlers, script objects and
    interface components reach the main controller of their plug-in instance.

    Bound to one controller for its whole life and weakly referenceable. An object that must stop
    activity before the instance is torn down (a script timer, for example) asks to be registered:
    the controller then keeps a weak reference to it and calls `onControllerShutdown` once, before
    the module tree is destroyed.

    Construct and destroy on any thread but the audio thread: registering and unregistering take
    the controller's small list lock. Weak references may be taken on any thread once the object
    is registered (the weak-reference holder exists from then on).
*/
class ControlledObject
{
public:
    /** Stores the controller; with `registerAtController` the object goes on the controller's
        list of registered objects.
    */
    explicit ControlledObject (MainController* mc, bool registerAtController = false);

    /** A registered object takes itself off the controller's list; weak references read null
        from here on.
    */
    virtual ~ControlledObject();

    MainController* getMainController() noexcept               { return controller; }
    const MainController* getMainController() const noexcept   { return controller; }

    /** Called on the thread that destroys the plug-in instance, on every registered object that
        is still alive, before the module tree is destroyed. Stop here whatever would otherwise
        run into a half-destroyed instance. Does nothing by default.
    */
    virtual void onControllerShutdown() {}

private:
    friend class MainController;

    // Cleared by the controller's shutdown walk, so an object that outlives its controller
    // never reaches back into it.
    std::atomic<bool> registered;
    MainController* controller;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControlledObject)
    JUCE_DECLARE_NON_COPYABLE (ControlledObject)
};

} // namespace quor
