#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Loads the vector-animation library for the animations of one plug-in instance. Created by the
    main controller on first request; message thread only.
*/
class QuorRLottieManager
{
public:
    QuorRLottieManager() = default;
    virtual ~QuorRLottieManager() = default;

    JUCE_DECLARE_NON_COPYABLE (QuorRLottieManager)
};

} // namespace quor
