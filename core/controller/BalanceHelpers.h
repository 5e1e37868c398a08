#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quor
{

/** Texts of stereo balance values (-100 fully left to 100 fully right). Any thread. */
struct BalanceHelpers
{
    /** "C" for 0, otherwise the magnitude followed by " L" or " R". */
    static juce::String getBalanceAsString (int balance)
    {
        if (balance == 0)
            return "C";

        return juce::String (std::abs (balance)) + (balance < 0 ? " L" : " R");
    }
};

} // namespace quor
