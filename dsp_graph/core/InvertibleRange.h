#pragma once

#include <juce_core/juce_core.h>

namespace dravix
{

/** A value range of the graph: JUCE's range (start, end, interval, skew) plus an inverted flag
    and the identity marker that parameter callbacks use to skip conversions.

    A plain value; copy it freely on any thread.
*/
struct InvertibleRange
{
    InvertibleRange() = default;

    InvertibleRange (double start, double end, double interval = 0.0, double skew = 1.0, bool isInverted = false)
        : inverted (isInverted)
    {
        // Assigned field by field: JUCE's constructor asserts on ranges that stored trees may hold.
        range.start = start;
        range.end = end;
        range.interval = interval;
        range.skew = skew;
    }

    juce::NormalisableRange<double> range;
    bool inverted = false;
    bool isIdentity = false;
};

} // namespace dravix
