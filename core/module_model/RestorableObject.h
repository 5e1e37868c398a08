#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

/** Anything that saves its whole state as one value tree and restores itself from such a tree:
    every module, the routing matrix, the script interface content.

    Which thread may export or restore is stated by each implementation; modules do both outside
    the audio thread.
*/
class RestorableObject
{
public:
    virtual ~RestorableObject() = default;

    virtual juce::ValueTree exportAsValueTree() const = 0;
    virtual void restoreFromValueTree (const juce::ValueTree& v) = 0;
};

} // namespace quor
