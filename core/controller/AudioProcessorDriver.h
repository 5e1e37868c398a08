#pragma once

#include "core/controller/GlobalSettingManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace quor
{

/** The global settings plus the audio device of a standalone build.

    A base of the frontend processor. Only a standalone wrapper hands it an audio-device manager
    and the player that feeds this processor (it keeps owning both); a plug-in instance has
    neither, and then the device state reads as empty: no MIDI inputs, a rate and block size of
    0. On destruction it writes the device manager's explicitly chosen setup to
    "DeviceSettings.xml" (nothing without one, so a previous file stays), then the global
    settings are written. Message thread.
*/
class AudioProcessorDriver : public GlobalSettingManager
{
public:
    AudioProcessorDriver() = default;
    ~AudioProcessorDriver() override;

    /** Writes the manager's last explicitly chosen setup; nothing for a null manager or one
        without such a setup.
    */
    void saveDeviceSettingsAsXml (juce::AudioDeviceManager* manager);

    /** Bit i is set when the i-th MIDI input of the system is enabled; empty without a device
        manager.
    */
    juce::BigInteger enabledMidiInputMask() const;

    /** The rate and block size of the processor the player drives; 0 without a player. */
    double getCurrentSampleRate() const;
    int getCurrentBlockSize() const;

    juce::AudioDeviceManager* getDeviceManager() const noexcept     { return deviceManager; }
    juce::AudioProcessorPlayer* getAudioPlayer() const noexcept     { return audioPlayer; }

    /** Set by a standalone wrapper, which keeps owning both. */
    void setDeviceManager (juce::AudioDeviceManager* manager, juce::AudioProcessorPlayer* player) noexcept
    {
        deviceManager = manager;
        audioPlayer = player;
    }

private:
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::AudioProcessorPlayer* audioPlayer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorDriver)
};

} // namespace quor
