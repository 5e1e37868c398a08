#pragma once

#include <juce_core/juce_core.h>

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

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};

} // namespace quor
