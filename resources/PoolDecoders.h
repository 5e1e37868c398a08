#pragma once

#include "resources/PoolDataProvider.h"
#include "resources/SharedFileReference.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace quor
{
namespace PoolHelpers
{

/** The stream decoders of the pools: each turns the bytes of one file (or, on a re-read, of one
    embedded item) into a pool entry's data and writes the entry's information object. Each
    takes ownership of the stream and deletes it, also when nothing could be decoded. Undecodable
    bytes give a null image, an empty MIDI file or text and still write the information; a sample
    map keeps its old tree, and audio leaves both the buffer and the information untouched.

    They take no lock and run on the thread that loads; never on the audio thread.

    An information builder writes into the object that the var already holds, so a var that
    shares an entry's information object updates it in place; a var without an object gets a
    new one.
*/

/** Decodes audio with the first format of the manager that reads the data, and stores its
    "SampleRate", "LoopEnabled", "LoopStart" and "LoopEnd" in the information.
*/
void loadAudioFile (juce::AudioFormatManager& formats, juce::InputStream* ownedInput,
                    juce::AudioBuffer<float>& data, juce::var* additionalData);

/** Decodes a PNG, JPEG or GIF image (null when none of them reads it), puts it into JUCE's image
    cache under the hash and writes its size information.
*/
void loadImage (juce::InputStream* ownedInput, juce::Image& data, juce::var* additionalData, std::int64_t hash);

/** Reads a sample map: a file stream is parsed as XML; an item of a pool data stream is expanded
    by the compressor, when one is given; any other stream is read in JUCE's binary tree form.
    Writes the map's summary.
*/
void loadSampleMap (juce::InputStream* ownedInput, juce::ValueTree& data, juce::var* additionalData,
                    const PoolBase::DataProvider::Compressor* itemCompressor = nullptr);

/** Reads a standard MIDI file into the shared object; the information holds its "ID". */
void loadMidiFile (juce::InputStream* ownedInput, SharedFileReference<juce::MidiFile>& data, juce::var* additionalData);

/** Reads the whole stream as text into the shared object; the information is a new empty object. */
void loadText (juce::InputStream* ownedInput, SharedFileReference<juce::String>& data, juce::var* additionalData);

/** Sets "Size" ("730 px x 450 px") and, when both sides are even (or the image is null),
    "Non-retina size: " with the halves.
*/
void writeImageInformation (const juce::Image& image, juce::var& additionalData);

/** Sets the sample map's "ID", "Round Robin Groups", "Sample Mode", "Mic Positions" and "Samples". */
void writeSampleMapInformation (const juce::ValueTree& sampleMap, juce::var& additionalData);

/** The size that pool browsers show for an entry's data, in bytes (a sample map counts its
    samples, a text its characters, a MIDI file the estimate below).
*/
std::int64_t getDataSize (const juce::AudioBuffer<float>& data);
std::int64_t getDataSize (const juce::Image& data);
std::int64_t getDataSize (const juce::ValueTree& data);
std::int64_t getDataSize (const SharedFileReference<juce::MidiFile>& data);
std::int64_t getDataSize (const SharedFileReference<juce::String>& data);

/** The MIDI size estimate: the latest end time of any track, times 4, divided by the time format
    (96 when it is not positive); 0 without tracks.
*/
int getDataSize (const juce::MidiFile& file);

} // namespace PoolHelpers
} // namespace quor
