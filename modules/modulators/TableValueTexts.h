#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The x-axis texts of the modulators' lookup tables: a table position x (0 to 1) as a MIDI
    value, a pitch-wheel value or a note name. Rounding is to the nearest integer, halves to even.
*/
struct TableValueTexts
{
    static juce::String getMidiValueText (float x);
    static juce::String getPitchWheelValueText (float x);
    static juce::String getNoteNameText (float x);
};

} // namespace quor
