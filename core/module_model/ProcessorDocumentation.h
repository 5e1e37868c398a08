#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quor
{

/** The self-description of a module: a title, a version number, a summary, then one row per
    attribute and one per internal chain. Sound generators fill it when they build it; the module
    base only hands it out and releases it.

    A plain value, built and read outside the audio thread.
*/
struct ProcessorDocumentation
{
    /** One documented attribute or chain. */
    struct Entry
    {
        int index = -1;
        juce::String identifier, displayName, description, extra;
    };

    juce::String title;
    int number = 0;
    juce::String summary;

    std::vector<Entry> parameters;
    std::vector<Entry> chains;
};

} // namespace quor
