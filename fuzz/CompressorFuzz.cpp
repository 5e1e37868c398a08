#include "resources/compression/DictionaryProviders.h"
#include "resources/compression/ZCompressor.h"

#include <cstddef>
#include <cstdint>

// Frame expansion on arbitrary bytes: the first byte picks the compressor's dictionary, the rest
// is the frame, expanded into every kind that does not touch the file system. Every input must
// give a result, never a crash, a sanitizer report or an unbounded allocation.
namespace
{
template <typename Provider>
void expandEverywhere (const juce::MemoryBlock& frame)
{
    static zstd::ZCompressor<Provider> compressor;

    juce::ValueTree tree;
    juce::String text;
    juce::MemoryBlock bytes;

    compressor.expand (frame, tree);
    compressor.expandToString (frame, text);
    compressor.expand (frame, bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const juce::MemoryBlock frame (data + 1, size - 1);

    switch (data[0] % 5)
    {
        case 0:  expandEverywhere<zstd::NoDictionaryProvider<void>> (frame); break;
        case 1:  expandEverywhere<quor::PresetDictionaryProvider> (frame); break;
        case 2:  expandEverywhere<quor::JavascriptDictionaryProvider> (frame); break;
        case 3:  expandEverywhere<quor::SampleMapDictionaryProvider> (frame); break;
        default: expandEverywhere<quor::UserPresetDictionaryProvider> (frame); break;
    }

    return 0;
}
