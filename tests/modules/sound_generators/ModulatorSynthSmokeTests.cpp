#include "modules/sound_generators/SynthTestModules.h"

#include <gtest/gtest.h>

using namespace quor;
using namespace quor::test;

TEST (ModulatorSynthSmoke, ANoteRendersItsVoiceIntoTheOutput)
{
    SettingsTestController mc;
    startAudio (mc);
    TestSoundGenerator synth (&mc, "Synth");
    synth.prepareToPlay (44100.0, 64);

    EventBuffer events;
    events.addEvent (makeNoteOn (60, 100, 16, 1));

    juce::AudioSampleBuffer out (2, 64);
    out.clear();
    synth.renderNextBlock (out, events);

    EXPECT_EQ (out.getSample (0, 15), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 16), 0.25f);
}
