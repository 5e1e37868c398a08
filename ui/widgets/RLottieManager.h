#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Gives the vector-animation wrappers of one plug-in instance access to the animation library.
    Its result stays failed until `init` succeeds.

    Message thread only.
*/
class RLottieManager
{
public:
    RLottieManager() = default;

    virtual ~RLottieManager()
    {
        masterReference.clear();
    }

    /** Makes the library usable; the library is linked into the program, so this succeeds. */
    juce::Result init()
    {
        initResult = juce::Result::ok();
        return initResult;
    }

    juce::Result getInitResult() const      { return initResult; }

    /** Where a separately shipped animation library would be looked for. */
    virtual juce::File getLibraryFolder() const = 0;

private:
    juce::Result initResult = juce::Result::fail ("This Manager is not initialised. Call init() before using it");

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieManager)
    JUCE_DECLARE_NON_COPYABLE (RLottieManager)
};

} // namespace quor
