#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The colour ids through which the framework's widgets carry their script colours to the
    look-and-feels. Widgets set the defaults on themselves; the wrappers copy the script colour
    properties into them; the look-and-feels read them (inherited from parents where they say so)
    when they paint widget backgrounds, frames and text. Plain constants; any thread.
*/
struct WidgetColourIds
{
    // JUCE colour ids are ints; these are the 0xFF1235xx values as ints.
    enum ColourId : int
    {
        backgroundColourId     = (int) 0xFF123532u,   ///< default transparent black
        gradientTopColourId    = (int) 0xFF123533u,   ///< script `itemColour`; default 0x66333333
        gradientBottomColourId = (int) 0xFF123534u,   ///< script `itemColour2`; default 0xFB111111
        outlineColourId        = (int) 0xFF123535u,   ///< script `bgColour`; default 0x4CFFFFFF
        textColourId           = (int) 0xFF123536u  ///< script `textColour`; default 0xFFFFFFFF
    };
};

} // namespace quor
