#include "resources/PoolDecoders.h"

#include <memory>

namespace quor
{
namespace PoolHelpers
{

namespace
{
/** The object the var holds, or a new one stored in it. */
juce::DynamicObject& getOrCreateObject (juce::var& information)
{
    if (auto* existing = information.getDynamicObject())
        return *existing;

    auto* object = new juce::DynamicObject();
    information = juce::var (object);
    return *object;
}

juce::String formatPixelSize (int width, int height)
{
    return juce::String (width) + " px x " + juce::String (height) + " px";
}
} // namespace

void loadImage (juce::InputStream* ownedInput, juce::Image& data, juce::var* additionalData, std::int64_t hash)
{
    std::unique_ptr<juce::InputStream> input (ownedInput);
    juce::Image image;

    if (input != nullptr)
    {
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        juce::GIFImageFormat gif;
        const auto start = input->getPosition();

        for (juce::ImageFileFormat* format : { static_cast<juce::ImageFileFormat*> (&png), static_cast<juce::ImageFileFormat*> (&jpeg), static_cast<juce::ImageFileFormat*> (&gif) })
        {
            const auto understood = format->canUnderstand (*input);
            input->setPosition (start);

            if (understood)
            {
                image = format->decodeImage (*input);
                break;
            }
        }
    }

    data = image;

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);

    if (additionalData != nullptr)
        writeImageInformation (data, *additionalData);
}

void loadSampleMap (juce::InputStream* ownedInput, juce::ValueTree& data, juce::var* additionalData,
                    const PoolBase::DataProvider::Compressor* itemCompressor)
{
    std::unique_ptr<juce::InputStream> input (ownedInput);

    if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (input.get()))
    {
        if (auto xml = juce::parseXML (fileStream->getFile()))
            data = juce::ValueTree::fromXml (*xml);
    }
    else if (auto* itemStream = dynamic_cast<juce::MemoryInputStream*> (input.get()); itemStream != nullptr && itemCompressor != nullptr)
    {
        itemCompressor->create (static_cast<juce::MemoryInputStream*> (input.release()), &data);
    }
    else if (input != nullptr)
    {
        data = juce::ValueTree::readFromStream (*input);
    }

    if (additionalData != nullptr)
        writeSampleMapInformation (data, *additionalData);
}

void loadMidiFile (juce::InputStream* ownedInput, SharedFileReference<juce::MidiFile>& data, juce::var* additionalData)
{
    std::unique_ptr<juce::InputStream> input (ownedInput);
    auto& file = data.getData();
    file.clear();

    if (input != nullptr)
        file.readFrom (*input);

    if (additionalData != nullptr)
        getOrCreateObject (*additionalData).setProperty ("ID", data.getId());
}

void loadText (juce::InputStream* ownedInput, SharedFileReference<juce::String>& data, juce::var* additionalData)
{
    std::unique_ptr<juce::InputStream> input (ownedInput);

    if (input != nullptr)
        data.getData() = input->readEntireStreamAsString();

    if (additionalData != nullptr)
        *additionalData = juce::var (new juce::DynamicObject());
}

void writeImageInformation (const juce::Image& image, juce::var& additionalData)
{
    auto& object = getOrCreateObject (additionalData);
    const auto width = image.isValid() ? image.getWidth() : 0;
    const auto height = image.isValid() ? image.getHeight() : 0;

    object.setProperty ("Size", formatPixelSize (width, height));

    if (width % 2 == 0 && height % 2 == 0)
        object.setProperty ("Non-retina size: ", formatPixelSize (width / 2, height / 2));
}

void writeSampleMapInformation (const juce::ValueTree& sampleMap, juce::var& additionalData)
{
    auto& object = getOrCreateObject (additionalData);

    object.setProperty ("ID", sampleMap.getProperty ("ID"));
    object.setProperty ("Round Robin Groups", sampleMap.getProperty ("RRGroupAmount"));
    object.setProperty ("Sample Mode", (int) sampleMap.getProperty ("SaveMode") == 2 ? "Monolith" : "Single files");
    object.setProperty ("Mic Positions", sampleMap.getProperty ("MicPositions"));
    object.setProperty ("Samples", sampleMap.getNumChildren());
}

//==============================================================================
std::int64_t getDataSize (const juce::AudioBuffer<float>& data)
{
    return (std::int64_t) data.getNumChannels() * data.getNumSamples() * 4;
}

std::int64_t getDataSize (const juce::Image& data)
{
    return data.isValid() ? (std::int64_t) data.getWidth() * data.getHeight() * 4 : 0;
}

std::int64_t getDataSize (const juce::ValueTree& data)
{
    return data.getNumChildren();
}

std::int64_t getDataSize (const SharedFileReference<juce::MidiFile>& data)
{
    return getDataSize (data.getData());
}

std::int64_t getDataSize (const SharedFileReference<juce::String>& data)
{
    return data.getData().length();
}

int getDataSize (const juce::MidiFile& file)
{
    if (file.getNumTracks() == 0)
        return 0;

    double latest = 0.0;

    for (int i = 0; i < file.getNumTracks(); ++i)
        latest = juce::jmax (latest, file.getTrack (i)->getEndTime());

    const auto timeFormat = (int) file.getTimeFormat();
    return (int) latest * 4 / (timeFormat > 0 ? timeFormat : 96);
}

} // namespace PoolHelpers
} // namespace quor
