#include "resources/PooledAudioFileDataProvider.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "core/globals/AllGlobals.h"
#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "resources/PoolDecoders.h"
#include "resources/PoolHelpers.h"
#include "resources/SharedPoolBase.h"

#include <limits>
#include <memory>

namespace quor
{

namespace
{
/** A metadata text read the way C reads a number: leading blanks, an optional sign, then the
    leading digits; 0 when there are none. Saturates instead of overflowing, because the texts
    come from files.
*/
juce::int64 parseMetadataNumber (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr juce::int64 limit = std::numeric_limits<juce::int64>::max() / 16;
    juce::int64 value = 0;

    for (; p.isDigit(); ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    return negative ? -value : value;
}

/** The loop properties that the AIFF and WAV readers leave in the reader's metadata. */
struct LoopMetadata
{
    LoopMetadata (const juce::StringPairArray& values, int length) : metadata (values), len (length) {}

    /** A number in the metadata text of the key, clamped to the file. */
    int offset (const juce::String& key) const
    {
        return static_cast<int> (juce::jlimit<juce::int64> (0, len, parseMetadataNumber (metadata.getValue (key, {}))));
    }

    juce::int64 number (const juce::String& key, const juce::String& defaultText) const
    {
        return parseMetadataNumber (metadata.getValue (key, defaultText));
    }

    void readAiff (juce::DynamicObject& obj) const
    {
        // The sustain loop's play mode: 0 means no looping, 1 forward, 2 forward/backward.
        obj.setProperty (AudioFileLoopIds::LoopEnabled, number ("Loop0Type", "0") != 0);

        const auto startId = number ("Loop0StartIdentifier", "-1");
        const auto endId = number ("Loop0EndIdentifier", "-1");

        // A MARK chunk holds at most 65535 markers; a larger count is not a real one.
        const auto numMarkers = static_cast<int> (juce::jlimit<juce::int64> (0, 65535, number ("NumCuePoints", "0")));

        for (int i = 0; i < numMarkers; ++i)
        {
            const auto id = number ("CueLabel" + juce::String (i) + "Identifier", "-2");
            const auto offsetKey = "Cue" + juce::String (i) + "Offset";

            if (id == startId)
                obj.setProperty (AudioFileLoopIds::LoopStart, offset (offsetKey));
            else if (id == endId)
                obj.setProperty (AudioFileLoopIds::LoopEnd, offset (offsetKey));
        }

        if (obj.getProperty (AudioFileLoopIds::LoopStart) == obj.getProperty (AudioFileLoopIds::LoopEnd))
            obj.setProperty (AudioFileLoopIds::LoopEnabled, false);
    }

    void readWav (juce::DynamicObject& obj) const
    {
        const auto start = offset ("Loop0Start");
        const auto end = offset ("Loop0End");

        obj.setProperty (AudioFileLoopIds::LoopStart, start);
        obj.setProperty (AudioFileLoopIds::LoopEnd, end);
        obj.setProperty (AudioFileLoopIds::LoopEnabled, start != end && end != 0);
    }

    const juce::StringPairArray& metadata;
    const juce::int64 len;
};
} // namespace

void PoolHelpers::loadAudioFile (juce::AudioFormatManager& formats, juce::InputStream* ownedInput,
                                 juce::AudioBuffer<float>& data, juce::var* additionalData)
{
    if (ownedInput == nullptr)
        return;

    std::unique_ptr<juce::InputStream> input (ownedInput);
    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto startPosition = input->getPosition();

    for (auto* format : formats)
    {
        reader.reset (format->createReaderFor (input.get(), false));

        if (reader != nullptr)
        {
            // The reader owns the stream from here on.
            input.release();
            break;
        }

        input->setPosition (startPosition);
    }

    // An AudioBuffer cannot hold more than an int of samples; such a header is not a real file.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return;

    const auto len = static_cast<int> (juce::jmax<juce::int64> (0, reader->lengthInSamples));

    data.setSize (static_cast<int> (reader->numChannels), len);
    reader->read (&data, 0, len, 0, true, true);

    if (additionalData == nullptr)
        return;

    juce::DynamicObject::Ptr obj = additionalData->getDynamicObject();

    if (obj == nullptr)
        obj = new juce::DynamicObject();

    obj->setProperty (AudioFileLoopIds::SampleRate, reader->sampleRate);
    obj->setProperty (AudioFileLoopIds::LoopEnabled, false);
    obj->setProperty (AudioFileLoopIds::LoopStart, 0);
    obj->setProperty (AudioFileLoopIds::LoopEnd, 0);

    const LoopMetadata loop (reader->metadataValues, len);
    const auto source = reader->metadataValues.getValue ("MetaDataSource", {});

    if (source == "AIFF")
        loop.readAiff (*obj);
    else if (source == "WAV")
        loop.readWav (*obj);

    *additionalData = juce::var (obj.get());
}

//==============================================================================
PooledAudioFileDataProvider::PooledAudioFileDataProvider (MainController* mc) : ControlledObject (mc) {}

PooledAudioFileDataProvider::~PooledAudioFileDataProvider() = default;

FileHandlerBase* PooledAudioFileDataProvider::getFileHandlerFor (const juce::String& referenceString)
{
    auto* mc = getMainController();

    if (auto* expansion = mc->getExpansionHandler().getExpansionForReference (referenceString))
        return expansion;

    return &mc->getSampleManager().getProjectHandler();
}

MultiChannelAudioBuffer::SampleReference::Ptr PooledAudioFileDataProvider::loadFile (const juce::String& referenceString)
{
    if (referenceString.isEmpty())
        return nullptr;

    const PoolHelpers::Reference ref (getMainController(), referenceString, FileHandlerBase::AudioFiles);

    auto* handler = getFileHandlerFor (referenceString);
    cachedFileHandler = handler;

    auto* collection = handler->getPoolCollection();
    auto* pool = collection != nullptr ? collection->getAudioFilePool() : nullptr;

    if (pool == nullptr)
        return nullptr;

    const auto entry = pool->loadFromReference (ref, PoolHelpers::LoadWeak);

    if (entry.get() == nullptr)
        return nullptr;

    SampleReference::Ptr result (new SampleReference (true, ref.getText()));

    // Copied under the pool's lock: a re-read elsewhere swaps the data and rewrites the
    // information in place.
    pool->readEntry (entry, [&result] (const juce::AudioBuffer<float>& audio, const juce::var& info)
    {
        result->buffer.makeCopyOf (audio);
        result->sampleRate = static_cast<double> (info.getProperty (AudioFileLoopIds::SampleRate, 0.0));

        if (static_cast<bool> (info.getProperty (AudioFileLoopIds::LoopEnabled, false)))
        {
            const int start = info.getProperty (AudioFileLoopIds::LoopStart, 0);
            const int end = info.getProperty (AudioFileLoopIds::LoopEnd, 0);

            // The stored end is the loop's last sample; the range ends one after it. Guard the
            // +1 against an end that would overflow.
            const auto rangeEnd = end < std::numeric_limits<int>::max() ? end + 1 : end;
            result->loopRange = { start, juce::jmax (start, rangeEnd) };
        }
    });

    return result;
}

juce::String PooledAudioFileDataProvider::parseFileReference (const juce::String& referenceString)
{
    if (referenceString.isEmpty())
        return {};

    const PoolHelpers::Reference ref (getMainController(), referenceString, FileHandlerBase::AudioFiles);

    switch (ref.getMode())
    {
        case PoolHelpers::Reference::AbsoluteFile:
        case PoolHelpers::Reference::ExpansionFile:
        case PoolHelpers::Reference::ProjectFile:
            return ref.getResolvedFile().getFullPathName();

        case PoolHelpers::Reference::EmbeddedResource:
        case PoolHelpers::Reference::Invalid:
        default:
            return {};
    }
}

juce::File PooledAudioFileDataProvider::getRootDirectory()
{
    if (rootDirectory.isDirectory())
        return rootDirectory;

    auto* handler = cachedFileHandler.load();

    if (handler == nullptr)
    {
        auto* mc = getMainController();
        handler = mc->getExpansionHandler().getCurrentExpansion();

        if (handler == nullptr)
            handler = &mc->getSampleManager().getProjectHandler();

        cachedFileHandler = handler;
    }

    return handler->getSubDirectory (FileHandlerBase::AudioFiles);
}

void PooledAudioFileDataProvider::setRootDirectory (const juce::File& newRootDirectory)
{
    rootDirectory = newRootDirectory;
}

} // namespace quor
