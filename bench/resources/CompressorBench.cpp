#include "resources/compression/DictionaryProviders.h"
#include "resources/compression/ZCompressor.h"

#include <benchmark/benchmark.h>

namespace
{
using Plain = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;
using PresetCompressor = zstd::ZCompressor<quor::PresetDictionaryProvider>;

juce::String word (juce::Random& random)
{
    static const char* const words[] = { "Gain", "Balance", "Attack", "Release", "Threshold", "Ratio", "Frequency",
                                         "Envelope", "Modulation", "Effect", "Chain", "Voice", "Filter", "Delay" };
    return words[random.nextInt (juce::numElementsInArray (words))];
}

/** A module tree shaped like a preset: processors with attributes, editor states and chains. */
juce::ValueTree processor (juce::Random& random, int depth)
{
    juce::ValueTree tree ("Processor");
    tree.setProperty ("Type", word (random) + word (random), nullptr);
    tree.setProperty ("ID", word (random) + juce::String (random.nextInt (9)), nullptr);
    tree.setProperty ("Bypassed", false, nullptr);

    for (int i = 0; i < 6; ++i)
        tree.setProperty (juce::Identifier (word (random) + word (random)), random.nextInt (100) * 0.5, nullptr);

    tree.appendChild (juce::ValueTree ("EditorStates", { { "BodyShown", "1" }, { "Visible", "1" }, { "Solo", "0" } }), nullptr);
    juce::ValueTree children ("ChildProcessors");

    if (depth < 3)
        for (int i = 0; i < 3; ++i)
            children.appendChild (processor (random, depth + 1), nullptr);

    tree.appendChild (children, nullptr);
    return tree;
}

/** About 15 KB in its binary form, like the embedded module-tree preset. */
const juce::ValueTree& presetTree()
{
    static const auto tree = [] {
        juce::Random random (1);
        juce::ValueTree root ("Processor");

        while (true)
        {
            juce::MemoryOutputStream out;
            root.writeToStream (out);

            if (out.getDataSize() >= 15000)
                return root;

            root.appendChild (processor (random, 2), nullptr);
        }
    }();

    return tree;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock bytes;
    zstd::helpers::toBytes (tree, bytes);
    return bytes;
}

const juce::MemoryBlock& presetBytes()
{
    static const auto bytes = bytesOf (presetTree());
    return bytes;
}

/** 1 MB of value-tree bytes: compressible, but far from uniform. */
const juce::MemoryBlock& megabyte()
{
    static const auto block = [] {
        juce::Random random (2);
        juce::MemoryOutputStream out;

        while (out.getDataSize() < 1024 * 1024)
            processor (random, 0).writeToStream (out);

        auto bytes = out.getMemoryBlock();
        bytes.setSize (1024 * 1024);
        return bytes;
    }();

    return block;
}

void report (benchmark::State& state, size_t contentSize, size_t frameSize)
{
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (contentSize));
    state.counters["ratio"] = static_cast<double> (contentSize) / static_cast<double> (frameSize);
    state.counters["MB/s"] = benchmark::Counter (static_cast<double> (contentSize) / 1.0e6 * static_cast<double> (state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

template <typename Compressor>
void compressPreset (benchmark::State& state)
{
    Compressor compressor;
    juce::MemoryBlock frame;

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.compress (presetTree(), frame));

    report (state, presetBytes().getSize(), frame.getSize());
}

template <typename Compressor>
void expandPreset (benchmark::State& state)
{
    Compressor compressor;
    juce::MemoryBlock frame;
    compressor.compress (presetTree(), frame);
    juce::ValueTree tree;

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.expand (frame, tree));

    report (state, presetBytes().getSize(), frame.getSize());
}

void compressMegabyte (benchmark::State& state)
{
    Plain compressor;
    juce::MemoryBlock frame;

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.compress (megabyte(), frame));

    report (state, megabyte().getSize(), frame.getSize());
}

void expandMegabyte (benchmark::State& state)
{
    Plain compressor;
    juce::MemoryBlock frame, content;
    compressor.compress (megabyte(), frame);

    for (auto _ : state)
        benchmark::DoNotOptimize (compressor.expand (frame, content));

    report (state, megabyte().getSize(), frame.getSize());
}

/** zstd's own one-shot calls at level 19 on the same bytes, without the layer above. */
using Content = const juce::MemoryBlock& (*)();

void plainZstdCompress (benchmark::State& state, Content getContent)
{
    const auto& content = getContent();
    juce::MemoryBlock frame (ZSTD_compressBound (content.getSize()));
    size_t frameSize = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (frameSize = ZSTD_compress (frame.getData(), frame.getSize(), content.getData(), content.getSize(), 19));

    report (state, content.getSize(), frameSize);
}

void plainZstdExpand (benchmark::State& state, Content getContent)
{
    const auto& content = getContent();
    juce::MemoryBlock frame (ZSTD_compressBound (content.getSize())), copy (content.getSize());
    const auto frameSize = ZSTD_compress (frame.getData(), frame.getSize(), content.getData(), content.getSize(), 19);

    for (auto _ : state)
        benchmark::DoNotOptimize (ZSTD_decompress (copy.getData(), copy.getSize(), frame.getData(), frameSize));

    report (state, content.getSize(), frameSize);
}

/** Making a compressor once the process has prepared its dictionary: two zstd contexts. */
template <typename Compressor>
void makeCompressor (benchmark::State& state)
{
    for (auto _ : state)
    {
        Compressor compressor;
        benchmark::DoNotOptimize (&compressor);
    }
}

/** What the process pays once per dictionary: both prepared forms of the preset dictionary. */
void prepareDictionary (benchmark::State& state)
{
    using Dictionary = zstd::ZDictionary<juce::MemoryBlock>;
    const auto bytes = quor::PresetDictionaryProvider().getDictionaryData();

    for (auto _ : state)
    {
        Dictionary::Ptr compression = new Dictionary (bytes, Dictionary::Use::compression);
        Dictionary::Ptr decompression = new Dictionary (bytes, Dictionary::Use::decompression);
        benchmark::DoNotOptimize (compression.get());
        benchmark::DoNotOptimize (decompression.get());
    }
}

BENCHMARK_TEMPLATE (compressPreset, PresetCompressor)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (compressPreset, Plain)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (plainZstdCompress, preset, &presetBytes)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (expandPreset, PresetCompressor)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (expandPreset, Plain)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (plainZstdExpand, preset, &presetBytes)->Unit (benchmark::kMicrosecond);

BENCHMARK (compressMegabyte)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (plainZstdCompress, megabyte, &megabyte)->Unit (benchmark::kMillisecond);
BENCHMARK (expandMegabyte)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (plainZstdExpand, megabyte, &megabyte)->Unit (benchmark::kMillisecond);

BENCHMARK_TEMPLATE (makeCompressor, Plain)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (makeCompressor, PresetCompressor)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepareDictionary)->Unit (benchmark::kMicrosecond);

} // namespace
