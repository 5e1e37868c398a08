#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/*  What a second unit that includes the shared globals sees of them, so that the tests can
    compare its copies with their own.
*/
namespace otherUnit
{
/** A sample tree that this unit writes with its own SampleIds::ID. */
juce::ValueTree writeSampleTree (const juce::var& id);

/** This unit's own copy of NetworkPropertyIds::ID. */
const juce::Identifier& getNetworkId();

/** This unit's four typeface constants, in the order bold, regular, mono, mono bold. */
juce::Array<juce::Typeface*> getTypefaces();
} // namespace otherUnit
