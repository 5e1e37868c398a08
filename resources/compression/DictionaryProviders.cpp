#include "resources/compression/DictionaryProviders.h"

#include "CompressionDictionaries.h"

namespace quor
{

juce::MemoryBlock PresetDictionaryProvider::getDictionaryData() const
{
    return { dictionaries::preset, dictionaries::presetSize };
}

juce::MemoryBlock JavascriptDictionaryProvider::getDictionaryData() const
{
    return { dictionaries::javascript, dictionaries::javascriptSize };
}

juce::MemoryBlock SampleMapDictionaryProvider::getDictionaryData() const
{
    return { dictionaries::sampleMap, dictionaries::sampleMapSize };
}

juce::MemoryBlock UserPresetDictionaryProvider::getDictionaryData() const
{
    return { dictionaries::userPreset, dictionaries::userPresetSize };
}

} // namespace quor
