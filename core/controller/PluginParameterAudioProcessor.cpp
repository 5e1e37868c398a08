#include "core/controller/PluginParameterAudioProcessor.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"

namespace quor
{

PluginParameterAudioProcessor::PluginParameterAudioProcessor (const juce::String& processorName)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      name (processorName)
{
}

PluginParameterAudioProcessor::~PluginParameterAudioProcessor() = default;

const juce::String PluginParameterAudioProcessor::getName() const
{
    return name;
}

void PluginParameterAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    if (auto* mc = dynamic_cast<MainController*> (this))
        mc->getSampleManager().setWantsNonRealtime (isNonRealtime);

    juce::AudioProcessor::setNonRealtime (isNonRealtime);
}

int PluginParameterAudioProcessor::getNumPrograms()                              { return 1; }
int PluginParameterAudioProcessor::getCurrentProgram()                           { return 0; }
void PluginParameterAudioProcessor::setCurrentProgram (int)                      {}
const juce::String PluginParameterAudioProcessor::getProgramName (int)           { return "Default"; }
void PluginParameterAudioProcessor::changeProgramName (int, const juce::String&) {}

bool PluginParameterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto numIns = layouts.getMainInputChannels();
    const auto numOuts = layouts.getMainOutputChannels();

    return (numIns == 1 || numIns == 2) && numIns == numOuts;
}

const juce::String PluginParameterAudioProcessor::getInputChannelName (int channelIndex) const
{
    return channelIndex == 1 ? "Right" : "Left";
}

const juce::String PluginParameterAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return channelIndex == 1 ? "Right" : "Left";
}

bool PluginParameterAudioProcessor::isInputChannelStereoPair (int) const   { return true; }
bool PluginParameterAudioProcessor::isOutputChannelStereoPair (int) const  { return true; }

} // namespace quor
