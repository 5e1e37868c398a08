#include "resources/PoolDataProvider.h"
#include "resources/SharedPoolBase.h"
#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
/** Three interface images as a product embeds them: a background, a knob film strip and a
    button, written as PNG files and as one pool data stream holding the same files.
*/
struct InterfaceImages
{
    InterfaceImages()
    {
        folder.createDirectory();

        const std::pair<int, int> sizes[] = { { 1200, 700 }, { 128, 128 * 64 }, { 200, 80 } };
        juce::Random random (7);

        for (const auto& [width, height] : sizes)
        {
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);

            // Some structure, so the PNG encoder has real work, as with drawn artwork.
            for (int i = 0; i < 200; ++i)
            {
                g.setColour (juce::Colour (random.nextInt()).withAlpha (0.6f));
                g.fillEllipse ((float) random.nextInt (width), (float) random.nextInt (height), 40.0f, 40.0f);
            }

            const auto file = folder.getChildFile ("image" + juce::String (files.size()) + ".png");
            juce::FileOutputStream out (file);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
            files.add (file);
        }

        quor::ImagePool writer (&mc, nullptr, quor::FileHandlerBase::Images);
        writer.setUseSharedCache (false);
        std::vector<quor::ImagePool::EntryHandle> handles;

        for (const auto& f : files)
            handles.push_back (writer.loadFromReference (quor::PoolHelpers::Reference (&mc, f.getFullPathName(), quor::FileHandlerBase::Images),
                                                         quor::PoolHelpers::LoadStrong));

        writer.getDataProvider()->writePool (new juce::MemoryOutputStream (stream, false));
    }

    ~InterfaceImages()
    {
        folder.deleteRecursively();
    }

    quor::bench::BenchController mc;
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pool_image_bench", {});
    juce::Array<juce::File> files;
    juce::MemoryBlock stream;
};

InterfaceImages& images()
{
    static InterfaceImages instance;
    return instance;
}

/** What an instance does at start: restore the embedded image pool, then load every image by
    reference as the interface components do.
*/
void BM_EmbeddedPoolImageStartup (benchmark::State& state)
{
    auto& data = images();

    for (auto _ : state)
    {
        quor::ImagePool pool (&data.mc, nullptr, quor::FileHandlerBase::Images);
        pool.setUseSharedCache (false);    // every iteration decodes, like the first instance
        pool.getDataProvider()->restorePool (new juce::MemoryInputStream (data.stream, false));

        for (const auto& f : data.files)
        {
            auto handle = pool.loadFromReference (quor::PoolHelpers::Reference (&data.mc, f.getFullPathName(), quor::FileHandlerBase::Images),
                                                  quor::PoolHelpers::LoadWeak);
            benchmark::DoNotOptimize (handle.get());
        }
    }
}

/** The floor: JUCE decoding the same PNG files directly. */
void BM_JuceImageFileLoading (benchmark::State& state)
{
    auto& data = images();

    for (auto _ : state)
    {
        for (const auto& f : data.files)
        {
            auto image = juce::ImageFileFormat::loadFrom (f);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
}
} // namespace

BENCHMARK (BM_EmbeddedPoolImageStartup)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_JuceImageFileLoading)->Unit (benchmark::kMillisecond);
