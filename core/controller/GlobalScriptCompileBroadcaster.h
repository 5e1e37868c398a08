#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** The script-side registries of a plug-in instance, the first base of the main controller:
    among them the current script look-and-feel object and the instance's global routing
    manager. Message thread only, except where an operation says otherwise.
*/
class GlobalScriptCompileBroadcaster
{
public:
    GlobalScriptCompileBroadcaster() = default;
    virtual ~GlobalScriptCompileBroadcaster() = default;

    /** Swaps the script look-and-feel object; null removes it. */
    virtual void setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLaf)
    {
        currentScriptLookAndFeel = newLaf;
    }

    juce::ReferenceCountedObject* getCurrentScriptLookAndFeel() const noexcept
    {
        return currentScriptLookAndFeel.get();
    }

    /** The instance's global routing manager, null until something asks for it; kept as a
        plain counted object so that this base need not know the routing area. Not on the
        audio thread.
    */
    juce::ReferenceCountedObject* getGlobalRoutingManager() const noexcept    { return globalRoutingManager.get(); }
    void setGlobalRoutingManager (juce::ReferenceCountedObject* newManager)   { globalRoutingManager = newManager; }

    /** Whether the root chain may compile every script of the tree at once; on from
        construction.
    */
    bool isGlobalRecompileEnabled() const noexcept          { return globalRecompileEnabled.load(); }
    void setEnableGlobalRecompile (bool shouldBeEnabled) noexcept { globalRecompileEnabled.store (shouldBeEnabled); }

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> globalRoutingManager;
    std::atomic<bool> globalRecompileEnabled { true };

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};

} // namespace quor
