#include "core/controller/AudioProcessorDriver.h"

#include "resources/FrontendHandler.h"

namespace quor
{

AudioProcessorDriver::~AudioProcessorDriver()
{
    saveDeviceSettingsAsXml (deviceManager);
    deviceManager = nullptr;
    audioPlayer = nullptr;
}

void AudioProcessorDriver::saveDeviceSettingsAsXml (juce::AudioDeviceManager* manager)
{
    if (manager == nullptr)
        return;

    if (auto state = manager->createStateXml())
        writeSettingsFile (*state, FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml"));
}

juce::BigInteger AudioProcessorDriver::enabledMidiInputMask() const
{
    juce::BigInteger mask;

    if (deviceManager == nullptr)
        return mask;

    const auto inputs = juce::MidiInput::getAvailableDevices();

    for (int i = 0; i < inputs.size(); ++i)
        if (deviceManager->isMidiInputDeviceEnabled (inputs[i].identifier))
            mask.setBit (i);

    return mask;
}

double AudioProcessorDriver::getCurrentSampleRate() const
{
    auto* p = audioPlayer != nullptr ? audioPlayer->getCurrentProcessor() : nullptr;
    return p != nullptr ? p->getSampleRate() : 0.0;
}

int AudioProcessorDriver::getCurrentBlockSize() const
{
    auto* p = audioPlayer != nullptr ? audioPlayer->getCurrentProcessor() : nullptr;
    return p != nullptr ? p->getBlockSize() : 0;
}

} // namespace quor
