#pragma once

#include "core/module_model/AudioSampleProcessor.h"
#include "modules/sound_generators/PartialSoundGenerators.h"

namespace quor
{

class AudioLooperVoice : public PartialSynthVoice
{
public:
    using PartialSynthVoice::PartialSynthVoice;
};

class AudioLooperSound : public PartialSynthSound
{
};

/** The generator that plays one audio file per note: it holds one audio-file slot, no extra
    chains, the attributes "SyncMode", "LoopEnabled", "PitchTracking", "RootNote",
    "SampleStartMod" and "Reversed" behind the generator's own, one looper voice per voice and
    one sound.

    Owned by the chain of its container. Built and its file loaded on the message thread;
    rendered on the audio thread.
*/
class AudioLooper : public PartialSoundGenerator,
                    public AudioSampleProcessor
{
public:
    AudioLooper (MainController* mc, const juce::String& id, int numVoicesToUse);

    juce::String getName() const override                       { return "Audio Loop Player"; }
    juce::Identifier getType() const override                   { return "AudioLooper"; }
    juce::String getDescription() const override                { return "Plays a single audio sample."; }
};

} // namespace quor
