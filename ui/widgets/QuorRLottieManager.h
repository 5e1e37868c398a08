#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/widgets/RLottieManager.h"

namespace quor
{

/** The animation manager of one plug-in instance, created by the main controller on first
    request (`MainController::getRLottieManager`) and owned by it; message thread only.
*/
class QuorRLottieManager : public RLottieManager,
                           public ControlledObject
{
public:
    explicit QuorRLottieManager (MainController* mc) : ControlledObject (mc) {}

    /** The system folder on Windows, "/usr/local/lib/" elsewhere; never read, because the
        library is linked in.
    */
    juce::File getLibraryFolder() const override
    {
       #if JUCE_WINDOWS
        return juce::File::getSpecialLocation (juce::File::windowsSystemDirectory);
       #else
        return juce::File ("/usr/local/lib/");
       #endif
    }

    JUCE_DECLARE_NON_COPYABLE (QuorRLottieManager)
};

} // namespace quor
