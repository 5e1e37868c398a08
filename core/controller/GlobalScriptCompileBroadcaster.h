#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quor
{

/** The script-side registries of a plug-in instance, the first base of the main controller:
    among them the current script look-and-feel object. Message thread only.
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

    /** Whether the root chain may compile every script of the tree at once; on from
        construction.
    */
    bool isGlobalRecompileEnabled() const noexcept          { return globalRecompileEnabled.load(); }
    void setEnableGlobalRecompile (bool shouldBeEnabled) noexcept { globalRecompileEnabled.store (shouldBeEnabled); }

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;
    std::atomic<bool> globalRecompileEnabled { true };

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};

} // namespace quor
