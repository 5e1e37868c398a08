#pragma once

#include "dsp_graph/core/InvertibleRange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace dravix::RangeHelpers
{

/** The four sets of property names under which a range is stored: the network tree's own set,
    then the sets of script components and the two automation layers. Stateless functions; any
    thread that may touch the given tree or object.
*/
enum class IdSet
{
    Dravix = 0,
    ScriptComponent,
    MidiAutomation,
    MidiAutomationFull,
    numIdSets
};

/** The start, end, interval and skew ids of the set (with `Value` appended when asked); empty for
    a set outside 0..3.
*/
juce::Array<juce::Identifier> getRangeIds (bool includeValue, IdSet set = IdSet::Dravix);

/** The set a script names, or the network tree's set for an unknown name. */
IdSet getIdSetFromName (const juce::String& name);

/** Whether the tree stores an inverted range: its `MinValue` is above its `MaxValue`. */
bool isInverted (const juce::ValueTree& v);

/** Writes the range with the network tree's ids through um, an inverted one with its ends swapped. */
void storeDoubleRange (juce::ValueTree& v, const InvertibleRange& r, juce::UndoManager* um);

/** Writes the range into a script object (replacing a value that is none). */
void storeDoubleRangeToObject (juce::var& obj, const InvertibleRange& r, IdSet set = IdSet::Dravix);

/** Reads a range: missing ends read as 0 and 1, ends that are not finite as those defaults too;
    equal ends are moved 0.01 apart, the interval is limited to 0..1 and the skew to 0.001..100.
*/
InvertibleRange getDoubleRange (const juce::ValueTree& v, IdSet set = IdSet::Dravix);

InvertibleRange getDoubleRangeFromObject (const juce::var& obj, IdSet set = IdSet::Dravix);

} // namespace dravix::RangeHelpers
