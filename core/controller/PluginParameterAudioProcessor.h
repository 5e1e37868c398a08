#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quor
{

/** The answers every plug-in of the framework gives the host alike: its name, one program
    "Default", stereo channel names, one stereo input "Input" and one stereo output "Output", the
    layouts it accepts (equal main input and output of one or two channels) and the switch to
    offline rendering.

    The first base of the frontend processor, which is also the main controller. The host calls
    these on its own threads; none of them waits or allocates apart from the name texts.
*/
class PluginParameterAudioProcessor : public juce::AudioProcessor
{
public:
    explicit PluginParameterAudioProcessor (const juce::String& name);
    ~PluginParameterAudioProcessor() override;

    const juce::String getName() const override;

    /** Asks the controller's block processing to switch the modules to offline mode at the next
        block, then sets JUCE's own flag.
    */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Main input and output with the same count of one or two channels; a missing bus counts as
        no channels.
    */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;

private:
    const juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParameterAudioProcessor)
};

} // namespace quor
