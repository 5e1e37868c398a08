#pragma once

#include <juce_core/juce_core.h>

namespace quor
{
    class MainController;
}

namespace dravix
{
namespace routing
{

/** The one place per plug-in instance where modules that do not know each other meet: global
    cables and signal slots are found here by id.

    Shared by counting: the main controller keeps one reference from the first request until the
    next preset reset or its own end, and every node, editor or script object that uses it keeps
    another. Created and released on the message thread or on the thread that loads a preset,
    never on the audio thread.
*/
class GlobalRoutingManager : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalRoutingManager>;

    /** The controller's manager, created on the first request. A new manager tells the
        controller's module-change listeners, asynchronously, that the tree changed, so that
        module-bound panels look for it again.
    */
    static Ptr getOrCreate (quor::MainController* mc);

private:
    GlobalRoutingManager() = default;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalRoutingManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalRoutingManager)
};

} // namespace routing
} // namespace dravix
