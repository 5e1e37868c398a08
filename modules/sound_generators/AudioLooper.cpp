#include "modules/sound_generators/AudioLooper.h"

namespace quor
{

AudioLooper::AudioLooper (MainController* mc, const juce::String& id, int numVoicesToUse)
    : PartialSoundGenerator (mc, id, numVoicesToUse),
      AudioSampleProcessor (mc, nullptr)
{
    for (auto name : { "SyncMode", "LoopEnabled", "PitchTracking", "RootNote", "SampleStartMod", "Reversed" })
        parameterNames.add (name);

    addVoicesOfType<AudioLooperVoice>();
    addSound (new AudioLooperSound());
    finaliseGenerator();
}

} // namespace quor
