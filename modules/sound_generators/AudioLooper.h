#pragma once

#include "core/module_model/AudioSampleProcessor.h"
#include "dsp_graph/nodes/StretchPlayerTempoSyncer.h"
#include "modules/sound_generators/PartialSoundGenerators.h"
#include "sampler/TimeStretcher.h"

#include <atomic>
#include <memory>

namespace quor
{

class AudioLooper;

/** One note of the audio looper: it reads the looper's audio from the start of its range,
    resampled by the note (or at the file's pitch), forward or reversed, once or looped, or
    time-stretched to the host tempo through its own stretcher.

    Owned by its looper. Started and rendered on the audio thread, where it holds the read side
    of the audio's data lock and never allocates; its stretcher only try-locks there.
*/
class AudioLooperVoice : public ModulatorSynthVoice
{
public:
    AudioLooperVoice (ModulatorSynth* owner, int voiceIndexToUse);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s,
                    int currentPitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** The read position in samples from the start of the looper's range. */
    double getUptime() const noexcept                           { return voiceUptime; }

    time_stretcher& getStretcher() noexcept                     { return stretcher; }

private:
    AudioLooper& getLooper() const noexcept;

    /** Runs the stretcher from `numIn` samples at `inputIndex` of the range channels into
        `numOut` samples of the voice buffer at `outputStart`. With a resample ratio the
        stretcher writes about `engine samples / ratio` samples, so it is asked for only as many
        engine samples as fit the output.
    */
    void processStretched (const float* left, const float* right, int inputIndex, int numIn,
                           int outputStart, int numOut) noexcept;

    void renderResampled (const float* left, const float* right, const float* pitch,
                          int startSample, int numSamples, int loopStart, int loopLength,
                          bool looping, int last);

    void renderStretched (const float* left, const float* right, const float* pitch,
                          int startSample, int numSamples, int length);

    time_stretcher stretcher { false };
    juce::Random random;
    bool sampleEnded = false;

    JUCE_DECLARE_NON_COPYABLE (AudioLooperVoice)
};

/** The looper's one sound: every note, channel and velocity starts a voice. */
class AudioLooperSound : public PartialSynthSound
{
};

/** The generator that plays one audio file per note: it holds one audio-file slot, no extra
    chains, the attributes "SyncMode", "LoopEnabled", "PitchTracking", "RootNote",
    "SampleStartMod" and "Reversed" behind the generator's own, one looper voice per voice and
    one sound. With a sync mode other than 1 its voices stretch the file so that its length
    fits a number of quarter notes at the host tempo; with pitch tracking on, a loaded file's
    pitch sets the root note.

    Owned by the chain of its container. Built, prepared, edited and its file loaded on the
    message thread (or a loading thread); rendered on the audio thread. The intermediate
    resample buffer that all voices' stretchers share is replaced under the controller's audio
    lock, so a rendering voice never sees it go; the attributes are atomic because the voices
    read them while other threads set them.
*/
class AudioLooper : public PartialSoundGenerator,
                    public AudioSampleProcessor,
                    public TempoListener,
                    public MultiChannelAudioBuffer::Listener
{
public:
    enum SpecialParameters
    {
        SyncMode = ModulatorSynth::numModulatorSynthParameters,
        LoopEnabled,
        PitchTracking,
        RootNote,
        SampleStartMod,
        Reversed,
        numAudioLooperParameters
    };

    using TempoSyncer = dravix::core::stretch_player<1>::tempo_syncer;

    /** The module's documentation: the generator's rows and one per looper attribute. */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

    AudioLooper (MainController* mc, const juce::String& id, int numVoicesToUse);
    ~AudioLooper() override;

    std::unique_ptr<ProcessorDocumentation> createDocumentation() const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;
    ProcessorEditorBody* createEditor() override                { return nullptr; }
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    juce::String getName() const override                       { return "Audio Loop Player"; }
    juce::Identifier getType() const override                   { return "AudioLooper"; }
    juce::String getDescription() const override                { return "Plays a single audio sample."; }

    /** Sets the tempo fields and the voices' stretchers up again, then detects the root note
        when pitch tracking is on. Called on the loading thread.
    */
    void bufferWasLoaded() override;
    void bufferWasModified() override                           {}

    /** Stores the mode and the quarter count it asks for, then refreshes the sync state. */
    void setSyncMode (int newSyncMode);

    /** Takes the loaded file's rate and length into the syncer, rebuilds the shared resample
        buffer for the module's rate and turns the voices' stretching on or off for the mode.
        Not on the audio thread: it allocates and takes the audio lock.
    */
    void refreshSyncState();

    MultiChannelAudioBuffer& getAudioBuffer() const;
    TempoSyncer& getSyncer() noexcept                           { return syncer; }
    const TempoSyncer& getSyncer() const noexcept               { return syncer; }
    double getNumQuarters() const noexcept                      { return numQuarters.load(); }
    double getResampleRatio() const noexcept                    { return resampleRatio.load(); }
    int getResampleBufferSize() const noexcept                  { return resampleBufferSize; }

    int getSyncModeValue() const noexcept                       { return syncMode.load(); }
    bool isLoopEnabled() const noexcept                         { return loopEnabled.load(); }
    bool isReversed() const noexcept                            { return reversed.load(); }
    bool isPitchTrackingEnabled() const noexcept                { return pitchTrackingEnabled.load(); }
    int getRootNote() const noexcept                            { return rootNote.load(); }
    int getSampleStartMod() const noexcept                      { return sampleStartMod.load(); }

private:
    void detectRootNote();

    std::atomic<int> syncMode { 1 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<bool> reversed { false };
    std::atomic<bool> pitchTrackingEnabled { false };
    std::atomic<int> rootNote { 64 };
    std::atomic<int> sampleStartMod { 0 };
    TempoSyncer syncer;
    std::atomic<double> numQuarters { 0.0 };
    std::atomic<double> resampleRatio { 0.0 };
    std::unique_ptr<float[]> resampleBuffer;
    int resampleBufferSize = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioLooper)
};

} // namespace quor
