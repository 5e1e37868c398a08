#pragma once

#include <juce_core/juce_core.h>

namespace bral
{

/** The kinds of editable data objects that modules and DSP nodes hand out by index. */
struct ExternalData
{
    enum class DataType
    {
        Table,
        SliderPack,
        AudioFile,
        Filter,
        DisplayBuffer,
        None
    };

    static constexpr int numDataTypes = static_cast<int> (DataType::None);

    /** "Table"/"Tables", "SliderPack"/"SliderPacks", "AudioFile"/"AudioFiles", "Filter"/"Filters",
        "DisplayBuffer"/"DisplayBuffers"; empty for `None`.
    */
    static juce::String getDataTypeName (DataType type, bool plural)
    {
        static constexpr const char* names[] = { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };

        const auto index = static_cast<int> (type);

        if (! juce::isPositiveAndBelow (index, numDataTypes))
            return {};

        return juce::String (names[index]) + (plural ? "s" : "");
    }
};

} // namespace bral
