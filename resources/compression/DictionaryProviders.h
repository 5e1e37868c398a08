#pragma once

#include "resources/compression/ZCompressor.h"

namespace quor
{

/** The dictionaries compiled into the program, one per kind of data that the system compresses
    with a dictionary. Each provider returns a fresh copy of its bytes; compressors ask once per
    process. Any thread.
*/
class PresetDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    /** Module-tree presets, among them the embedded one. Dictionary id 0x47E14FB2. */
    juce::MemoryBlock getDictionaryData() const override;
};

class JavascriptDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    /** Scripts and the embedded external-files tree. Dictionary id 0x32148BE8. */
    juce::MemoryBlock getDictionaryData() const override;
};

class SampleMapDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    /** Sample maps stored in pools. Dictionary id 0x1B16FB91. */
    juce::MemoryBlock getDictionaryData() const override;
};

class UserPresetDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    /** User presets. Dictionary id 0x7F503702. */
    juce::MemoryBlock getDictionaryData() const override;
};

} // namespace quor
