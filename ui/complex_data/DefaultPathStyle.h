#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor
{

/** The common look of filled curves (filter graph, table editor, AHDSR graph) when no colour
    ids or scripted look-and-feel restyle them: a light grey outline and frame, a white vertical
    gradient fill and a soft white glow. A path whose bounds are not finite normal numbers (or
    zero) draws nothing. Message thread.
*/
void drawDefaultPathStyle (juce::Graphics& g, const juce::Path& p);

} // namespace quor
