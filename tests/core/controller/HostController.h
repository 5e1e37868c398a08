#pragma once

#include "core/controller/BlockChunker.h"
#include "core/controller/GlobalSettingManager.h"
#include "core/module_model/TestModules.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quor::test
{

/** What the host sees: a controller that is also the audio processor, with the block entry the
    frontend uses and the end user's settings beside it.
*/
struct HostController : public ModuleTestController,
                        public GlobalSettingManager,
                        public juce::AudioProcessor
{
    using juce::AudioProcessor::processBlock;

    void prepareToPlay (double rate, int samplesPerBlock) override    { MainController::prepareToPlay (rate, samplesPerBlock); }
    void processBlock (juce::AudioSampleBuffer& b, juce::MidiBuffer& m) override { getBlockChunker().process (b, m); }

    const juce::String getName() const override                       { return "Host"; }
    void releaseResources() override                                  {}
    double getTailLengthSeconds() const override                      { return 0.0; }
    bool acceptsMidi() const override                                 { return true; }
    bool producesMidi() const override                                { return true; }
    juce::AudioProcessorEditor* createEditor() override               { return nullptr; }
    bool hasEditor() const override                                   { return false; }
    int getNumPrograms() override                                     { return 1; }
    int getCurrentProgram() override                                  { return 0; }
    void setCurrentProgram (int) override                             {}
    const juce::String getProgramName (int) override                  { return {}; }
    void changeProgramName (int, const juce::String&) override        {}
    void getStateInformation (juce::MemoryBlock&) override            {}
    void setStateInformation (const void*, int) override              {}
};

} // namespace quor::test
