#include "modules/sound_generators/AudioLooper.h"

#include "core/controller/MainController.h"
#include "dsp_graph/nodes/PitchDetection.h"

#include <cmath>

namespace quor
{

namespace
{
constexpr int resamplingSyncMode = 1;
constexpr float transposeTonalityLimit = 0.17f;

/** The quarter count that a sync mode asks for; mode 1 keeps the current one. */
double getQuartersForSyncMode (int mode, double current) noexcept
{
    switch (mode)
    {
        case 1:  return current;
        case 3:  return 2.0;
        case 4:  return 4.0;
        case 5:  return 8.0;
        case 6:  return 16.0;
        case 7:  return 32.0;
        case 8:  return 48.0;
        case 9:  return 64.0;
        default: return 1.0;
    }
}

/** The MIDI note whose band holds the frequency, or -1. Notes 126 and 127 have no band. */
int getNoteForFrequency (double frequency) noexcept
{
    auto f = [] (int n) { return 440.0 * std::pow (2.0, (n - 69) / 12.0); };

    if (frequency >= 0.0 && frequency < 4.330978609013626)
        return 0;

    for (int n = 1; n < 126; ++n)
    {
        const auto lower = (f (n - 1) + f (n)) * 0.5;
        const auto upper = juce::jmax (lower, (f (n) + f (n + 1)) * 0.5);

        if (frequency >= lower && frequency < upper)
            return n;
    }

    return -1;
}

/** The loop bounds of one block, relative to the range start. */
struct LoopBounds
{
    int loopStart = 0;
    int loopLength = 0;
    bool looping = false;
};

LoopBounds getLoopBounds (juce::Range<int> range, juce::Range<int> loop, bool loopEnabled) noexcept
{
    const auto s0 = range.getStart(), s1 = range.getEnd();
    auto lo = s0, hi = s1;

    if (! loop.isEmpty() && loop.getStart() < s1)
    {
        lo = juce::jmax (loop.getStart(), s0);
        hi = juce::jmax (lo, juce::jmin (loop.getEnd(), s1));
    }

    LoopBounds b;
    b.loopStart = juce::jmax (0, lo - s0);
    b.loopLength = loopEnabled ? juce::jmin (s1, hi) - lo : s1 - s0;

    // A loop that clips to nothing has no length to wrap by: the range then plays once.
    b.looping = loopEnabled && b.loopLength > 0;

    if (loopEnabled && ! b.looping)
        b.loopLength = s1 - s0;

    return b;
}

int wrapIndex (int p, int loopStart, int loopLength) noexcept
{
    return p < loopStart ? p : loopStart + (p - loopStart) % loopLength;
}
} // namespace

//==============================================================================
AudioLooperVoice::AudioLooperVoice (ModulatorSynth* owner, int voiceIndexToUse)
    : ModulatorSynthVoice (owner, voiceIndexToUse)
{
    voiceBuffer.setSize (2, 0);
}

AudioLooper& AudioLooperVoice::getLooper() const noexcept
{
    return *static_cast<AudioLooper*> (getOwnerSynth());
}

void AudioLooperVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                                  int currentPitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, currentPitchWheelPosition);
    sampleEnded = false;

    auto& looper = getLooper();
    const auto voiceRate = getSampleRate();

    voiceUptime = (double) getCurrentQuorEvent().getStartOffset();

    auto r = random.nextFloat();

    if (r >= 1.0f)
        r = std::nextafter (1.0f, 0.0f);

    voiceUptime += (double) r * looper.getSampleStartMod() / 1000.0 * voiceRate;

    auto& buffer = looper.getAudioBuffer();
    SimpleReadWriteLock::ScopedReadLock sl (buffer.getDataLock());

    const auto hasFile = buffer.getNumChannels() > 0 || buffer.getNumSamples() > 0;
    auto delta = hasFile && voiceRate > 0.0 ? buffer.getSampleRate() / voiceRate : 0.0;
    delta *= looper.getMainController()->getGlobalPitchFactor();

    if (looper.isPitchTrackingEnabled())
        delta *= std::pow (2.0, (midiNoteNumber + getTransposeAmount() - looper.getRootNote()) / 12.0);

    pitchDelta = delta;

    const auto range = buffer.currentRange;
    const auto length = range.getLength();

    if (looper.getSyncModeValue() == resamplingSyncMode || length <= 0 || buffer.getNumChannels() == 0)
        return;

    // A start offset beyond the range wraps into it, as the stretched playback does.
    const auto u = (int) std::llround (voiceUptime) % length;
    const auto ratio = looper.getSyncer().getTempoRatio (1.0);
    auto* engine = stretcher.getEngine();

    // The pre-roll reads the engine's latency worth of input without bounds, so it is only
    // run where the range holds that much.
    if (engine == nullptr || ratio <= 0.0 || u + std::llround (engine->getLatency (ratio)) > length)
        return;

    const float* inputs[2] = { buffer.getReadPointer (0) + range.getStart() + u,
                               buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0) + range.getStart() + u };

    voiceUptime += (double) stretcher.skipLatency (inputs, ratio);
}

void AudioLooperVoice::calculateBlock (int startSample, int numSamples)
{
    if (startSample + numSamples > voiceBuffer.getNumSamples())
        return;

    auto& looper = getLooper();
    auto& buffer = looper.getAudioBuffer();
    SimpleReadWriteLock::ScopedReadLock sl (buffer.getDataLock());

    const auto range = buffer.currentRange;
    const auto length = range.getLength();
    const auto bounds = getLoopBounds (range, buffer.loopRange, looper.isLoopEnabled());

    if ((! bounds.looping && voiceUptime > length) || buffer.getNumChannels() == 0 || length <= 0)
    {
        voiceBuffer.clear (startSample, numSamples);
        resetVoice();
        return;
    }

    const auto* left = buffer.getReadPointer (0) + range.getStart();
    const auto* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0) + range.getStart();

    const auto& pitchRecord = looper.getModChains()[1];
    const auto* pitch = pitchRecord.output;

    sampleEnded = false;

    if (looper.getSyncModeValue() == resamplingSyncMode)
        renderResampled (left, right, pitch, startSample, numSamples, bounds.loopStart,
                         bounds.loopLength, bounds.looping, length - 1);
    else
        renderStretched (left, right, pitch, startSample, numSamples, length);

    if (auto* fx = looper.getEffectChain(); fx != nullptr && ! fx->isBypassed())
        fx->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);

    const auto& gainRecord = looper.getModChains()[0];

    for (int c = 0; c < 2; ++c)
    {
        auto* d = voiceBuffer.getWritePointer (c, startSample);

        if (gainRecord.output != nullptr)
            juce::FloatVectorOperations::multiply (d, gainRecord.output + startSample, numSamples);
        else
            juce::FloatVectorOperations::multiply (d, gainRecord.constantValue, numSamples);
    }

    if (looper.getLastStartedVoice() == this && bounds.loopLength != 0)
    {
        const auto p = (int) voiceUptime;
        int displayIndex;

        if (looper.isReversed())
            displayIndex = bounds.loopLength - (p > bounds.loopLength ? p % bounds.loopLength : p);
        else
            displayIndex = wrapIndex (p, bounds.loopStart, bounds.loopLength);

        buffer.setDisplayIndex ((double) displayIndex);
    }

    if (sampleEnded)
        resetVoice();
}

void AudioLooperVoice::renderResampled (const float* left, const float* right, const float* pitch,
                                        int startSample, int numSamples, int loopStart, int loopLength,
                                        bool looping, int last)
{
    auto* outL = voiceBuffer.getWritePointer (0);
    auto* outR = voiceBuffer.getWritePointer (1);
    const auto isReversed = getLooper().isReversed();
    const auto loopEnd = loopStart + loopLength;
    const auto delta = pitchDelta;

    // Kept in a local so that the writes to the voice buffer don't force it through memory.
    auto position = voiceUptime;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto p = (int) position;

        if (! looping && p + 2 > loopLength)
        {
            voiceBuffer.clear (i, startSample + numSamples - i);
            sampleEnded = true;
            break;
        }

        // The neighbour follows from the first index with one wrap test instead of a second
        // modulo; the position is never negative, so its fraction is position - p.
        int a, b;

        if (isReversed)
        {
            const auto r = p % loopLength;
            a = last - r;
            b = r + 1 == loopLength ? last : a - 1;
        }
        else
        {
            a = wrapIndex (p, loopStart, loopLength);
            b = a + 1 == loopEnd ? loopStart : a + 1;
        }

        const auto frac = (float) (position - p);
        outL[i] = left[a] * (1.0f - frac) + left[b] * frac;
        outR[i] = right[a] * (1.0f - frac) + right[b] * frac;

        position += (pitch != nullptr ? (double) pitch[i] : 1.0) * delta;
    }

    voiceUptime = position;
}

void AudioLooperVoice::renderStretched (const float* left, const float* right, const float* pitch,
                                        int startSample, int numSamples, int length)
{
    auto& looper = getLooper();
    const auto ratio = looper.getSyncer().getTempoRatio (1.0);
    const auto last = length - 1;

    if (auto* engine = stretcher.getEngine())
        engine->setTransposeFactor (pitchDelta * (pitch != nullptr ? (double) pitch[startSample] : 1.0),
                                    transposeTonalityLimit);

    // Whatever the stretcher leaves unwritten (a busy lock, no engine) stays silent.
    voiceBuffer.clear (startSample, numSamples);

    // The position can lie beyond a range that was shortened or a start offset: wrap it in.
    auto u = (int) std::llround (voiceUptime);

    if (u < 0 || u > last)
    {
        u = ((u % length) + length) % length;
        voiceUptime = u;
    }

    const auto needIn = numSamples * ratio;

    if ((double) u + needIn <= (double) last)
    {
        processStretched (left, right, u, (int) std::llround (needIn), startSample, numSamples);
        voiceUptime += needIn;
        return;
    }

    const auto firstPart = last - u;

    // A range shorter than one block's input wraps once per block and never reads past its
    // end; what it cannot fill stays silent.
    const auto extra = juce::jmin ((int) (needIn - firstPart), last);
    const auto outB = ratio > 0.0 ? juce::jlimit (0, numSamples, (int) std::llround (extra / ratio)) : 0;

    processStretched (left, right, u, firstPart, startSample, numSamples - outB);
    voiceUptime += firstPart;

    if (extra > 0)
    {
        processStretched (left, right, 0, extra, startSample + numSamples - outB, outB);
        voiceUptime = extra;
    }
}

void AudioLooperVoice::processStretched (const float* left, const float* right, int inputIndex, int numIn,
                                         int outputStart, int numOut) noexcept
{
    if (numOut <= 0 || numIn < 0)
        return;

    auto& looper = getLooper();
    auto engineSamples = numOut;
    const auto ratio = looper.getResampleRatio();

    if (ratio != 1.0 && ratio > 0.0)
        engineSamples = juce::jmin ((int) std::floor (numOut * ratio), looper.getResampleBufferSize() / 2);

    if (engineSamples <= 0)
        return;

    const float* inputs[2] = { left + inputIndex, right + inputIndex };
    float* outputs[2] = { voiceBuffer.getWritePointer (0, outputStart), voiceBuffer.getWritePointer (1, outputStart) };

    stretcher.process (inputs, numIn, outputs, engineSamples);
}

//==============================================================================
AudioLooper::Documentation::Documentation()
{
    title = "Audio Loop Player";

    parameters.push_back ({ SyncMode, "SyncMode", "Sync Mode", "Syncs the looper to the host tempo", {} });
    parameters.push_back ({ LoopEnabled, "LoopEnabled", "Loop Enabled", "Enables looped playback", {} });
    parameters.push_back ({ PitchTracking, "PitchTracking", "Pitch Tracking", "Repitches the sample based on the note and the root note.", {} });
    parameters.push_back ({ RootNote, "RootNote", "Root Note", "Sets the root note when pitch tracking is enabled", {} });
    parameters.push_back ({ SampleStartMod, "SampleStartMod", "Sample Start modulation", "Modulates the sample start", {} });
    parameters.push_back ({ Reversed, "Reversed", "Reversed", "Reverses the sample", {} });
}

//==============================================================================
AudioLooper::AudioLooper (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse),
      AudioSampleProcessor (mc, nullptr)
{
    getAudioBuffer().addListener (this);

    for (auto name : { "SyncMode", "LoopEnabled", "PitchTracking", "RootNote", "SampleStartMod", "Reversed" })
        parameterNames.add (name);

    addVoicesOfType<AudioLooperVoice>();
    addSound (new AudioLooperSound());
    finaliseGenerator();
}

AudioLooper::~AudioLooper()
{
    getMainController()->removeTempoListener (&syncer);
    getAudioBuffer().removeListener (this);
}

MultiChannelAudioBuffer& AudioLooper::getAudioBuffer() const
{
    return *const_cast<AudioLooper*> (this)->getAudioFile (0);
}

std::unique_ptr<ProcessorDocumentation> AudioLooper::createDocumentation() const
{
    return std::make_unique<Documentation>();
}

juce::ValueTree AudioLooper::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    v.setProperty ("SyncMode", getAttribute (SyncMode), nullptr);
    v.setProperty ("PitchTracking", getAttribute (PitchTracking), nullptr);
    v.setProperty ("LoopEnabled", getAttribute (LoopEnabled), nullptr);
    v.setProperty ("RootNote", getAttribute (RootNote), nullptr);
    v.setProperty ("SampleStartMod", getAttribute (SampleStartMod), nullptr);
    v.setProperty ("Reversed", getAttribute (Reversed), nullptr);

    saveToValueTree (v);
    return v;
}

void AudioLooper::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);
    AudioSampleProcessor::restoreFromValueTree (v);

    // A missing key sets its attribute to 0, so a stored root note wins over a detected one.
    auto restore = [&] (int index, const char* key)
    {
        setInternalAttribute (index, (float) v.getProperty (key, 0.0));
    };

    restore (SyncMode, "SyncMode");
    restore (PitchTracking, "PitchTracking");
    restore (LoopEnabled, "LoopEnabled");
    restore (RootNote, "RootNote");
    restore (SampleStartMod, "SampleStartMod");
    restore (Reversed, "Reversed");
}

float AudioLooper::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case SyncMode:          return (float) syncMode.load();
        case LoopEnabled:       return loopEnabled.load() ? 1.0f : 0.0f;
        case PitchTracking:     return pitchTrackingEnabled.load() ? 1.0f : 0.0f;
        case RootNote:          return (float) rootNote.load();
        case SampleStartMod:    return (float) sampleStartMod.load();
        case Reversed:          return reversed.load() ? 1.0f : 0.0f;
        default:                return -1.0f;
    }
}

void AudioLooper::setInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        case SyncMode:          setSyncMode ((int) newValue); break;
        case LoopEnabled:       loopEnabled.store (newValue > 0.5f); break;
        case PitchTracking:     pitchTrackingEnabled.store (newValue > 0.5f); break;
        case RootNote:          rootNote.store ((int) newValue); break;
        case SampleStartMod:    sampleStartMod.store (juce::jmax (0, (int) newValue)); break;
        case Reversed:          reversed.store (newValue > 0.5f); break;
        default:                break;
    }
}

float AudioLooper::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        case SyncMode:          return 0.0f;
        case LoopEnabled:       return 1.0f;
        case PitchTracking:     return 0.0f;
        case RootNote:          return 64.0f;
        case SampleStartMod:    return 0.0f;
        case Reversed:          return 0.0f;
        default:                return -1.0f;
    }
}

void AudioLooper::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);
    refreshSyncState();
}

void AudioLooper::bufferWasLoaded()
{
    refreshSyncState();

    if (pitchTrackingEnabled.load())
        detectRootNote();
}

void AudioLooper::setSyncMode (int newSyncMode)
{
    syncMode.store (newSyncMode);

    if (newSyncMode == resamplingSyncMode)
        getMainController()->removeTempoListener (&syncer);
    else
        numQuarters.store (getQuartersForSyncMode (newSyncMode, numQuarters.load()));

    refreshSyncState();
}

void AudioLooper::refreshSyncState()
{
    auto& buffer = getAudioBuffer();
    double fileRate = 0.0;
    int fileLength = 0;

    // Only the reading of the file's figures holds the data lock: a loader waiting for its
    // write side must not wait for the audio lock taken below as well.
    {
        SimpleReadWriteLock::ScopedReadLock sl (buffer.getDataLock());
        fileRate = buffer.getSampleRate();
        fileLength = buffer.getNumSamples();
    }

    if (fileRate <= 0.0 || fileLength <= 0)
        return;

    syncer.prepare (fileRate, (double) fileLength, numQuarters.load());

    const auto moduleRate = getSampleRate();

    if (moduleRate > 0.0)
    {
        const auto newRatio = moduleRate / fileRate;
        const auto newSize = newRatio != 1.0 ? 8 * juce::jmax (0, getBlockSize()) : 0;

        // The new buffer is made before the swap and the old one freed after it, so that no
        // voice renders into memory that is gone.
        std::unique_ptr<float[]> newBuffer (newSize > 0 ? new float[(size_t) newSize]() : nullptr);

        {
            const juce::ScopedLock sl (getMainController()->getLock());

            resampleRatio.store (newRatio);
            std::swap (resampleBuffer, newBuffer);
            resampleBufferSize = newSize;

            for (int i = 0; i < getNumVoices(); ++i)
            {
                auto* v = static_cast<AudioLooperVoice*> (getVoice (i));
                auto& s = v->getStretcher();

                // The stretcher only takes new memory with a new ratio: passing through 1 makes
                // every voice point at the new buffer, also one whose ratio stays.
                s.setResampleRatio (1.0, nullptr, 0);
                s.setResampleRatio (newRatio, resampleBuffer.get(), resampleBufferSize);
            }
        }

        for (int i = 0; i < getNumVoices(); ++i)
            static_cast<AudioLooperVoice*> (getVoice (i))->getStretcher().prepareToPlay (2, fileRate);
    }

    const auto wantsStretching = syncMode.load() != resamplingSyncMode;
    auto* first = getNumVoices() > 0 ? static_cast<AudioLooperVoice*> (getVoice (0)) : nullptr;

    if (first == nullptr || (first->getStretcher().isEnabled()) == wantsStretching)
        return;

    if (wantsStretching)
        getMainController()->addTempoListener (&syncer);
    else
        getMainController()->removeTempoListener (&syncer);

    for (int i = 0; i < getNumVoices(); ++i)
        static_cast<AudioLooperVoice*> (getVoice (i))->getStretcher().setEnabled (wantsStretching, {});
}

void AudioLooper::detectRootNote()
{
    auto& buffer = getAudioBuffer();
    juce::AudioSampleBuffer copy;
    double fileRate = 0.0;

    {
        SimpleReadWriteLock::ScopedReadLock sl (buffer.getDataLock());
        const auto range = buffer.currentRange;
        const auto numChannels = buffer.getNumChannels();
        fileRate = buffer.getSampleRate();

        if (numChannels > 0 && range.getLength() > 0)
        {
            copy.setSize (numChannels, range.getLength());

            for (int c = 0; c < numChannels; ++c)
                copy.copyFrom (c, 0, buffer.getReadPointer (c) + range.getStart(), range.getLength());
        }
    }

    if (copy.getNumSamples() == 0)
        return;

    // The analysed data is at the file's own rate, so that is the rate the frequency is read at.
    const auto frequency = PitchDetectionHelpers::detectPitch (copy, 0, copy.getNumSamples(), fileRate);

    if (frequency == 0.0)
        return;

    const auto note = getNoteForFrequency (frequency);

    if (note < 0)
        return;

    setInternalAttribute (RootNote, (float) note);

    if (auto* sender = getDispatcher().getSlotSender (dispatch::library::Processor::attributeSender))
        sender->sendChangeMessage ((uint8_t) RootNote, dispatch::DispatchType::allQueues);
}

} // namespace quor
