#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace quor
{

class MainController;

namespace QuorSettings { class Data; }

/** The per-user settings of a plug-in instance that are not part of its preset: interface scale
    factor, OpenGL, disk mode, MIDI channels, voice amount, global tempo and the settings object.

    A base of the frontend processor, beside the main controller; other code reaches it by casting
    the main controller to it and treats a controller without it as having the defaults. It is
    built before the controller and reads the scale factor and OpenGL flag that the device file
    carries; `loadGeneralSettings` then restores "GeneralSettings.xml", which the destructor
    writes back.

    The scale factor, its listeners, the settings object and the files belong to the message
    thread. The other values are atomic: the audio thread reads the global tempo, the MIDI
    channels and the voice amount.
*/
class GlobalSettingManager
{
public:
    /** Told when the interface scale factor changes; held weakly. Message thread. */
    class ScaleFactorListener
    {
    public:
        virtual ~ScaleFactorListener() = default;
        virtual void scaleFactorChanged (float newScaleFactor) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ScaleFactorListener)
    };

    GlobalSettingManager();

    /** Writes "GeneralSettings.xml", drops pending scale-factor notices, then the listeners and
        the settings object.
    */
    virtual ~GlobalSettingManager();

    //==============================================================================
    QuorSettings::Data* getSettingsData() const noexcept            { return settingsData.get(); }

    /** Hands over the settings object, created once the controller and its root chain exist. */
    void setSettingsData (std::unique_ptr<QuorSettings::Data> newData);

    /** Restores "GeneralSettings.xml" into this manager and pushes the disk mode and MIDI
        channels into the controller; with `checkSamples`, also the samples-found flag. A missing
        or unparsable file changes nothing; a scale factor that is not a positive finite number
        is ignored. Failures of later writes are reported to this controller while it lives.
    */
    void loadGeneralSettings (MainController* mc, bool checkSamples);

    /** Writes "GeneralSettings.xml" (six attributes). A failed write keeps the previous file, and
        the failure goes to the console and the debug log.
    */
    juce::Result saveGeneralSettings();

    //==============================================================================
    double getGlobalScaleFactor() const noexcept                    { return scaleFactor; }

    /** Stores a new factor and tells the live listeners: at once for `sendNotificationSync`,
        otherwise from a posted message that does nothing once this manager is gone. The same
        value tells nobody. No range is applied here.
    */
    void setGlobalScaleFactor (double newFactor, juce::NotificationType notification);

    /** Adds a listener once. */
    void addScaleFactorListener (ScaleFactorListener* l);

    /** Removes every entry of the listener; null removes the entries whose listener has died. */
    void removeScaleFactorListener (ScaleFactorListener* l);

    //==============================================================================
    /** 1 doubles the preload size of every sampler; any other value keeps the single size. */
    int getDiskMode() const noexcept                                { return diskMode.load(); }
    void setDiskMode (int newMode) noexcept                         { diskMode.store (newMode); }

    bool areAllSamplesFound() const noexcept                        { return allSamplesFound.load(); }
    void setAllSamplesFound (bool found) noexcept                   { allSamplesFound.store (found); }

    /** Packed MIDI channel filter: bit 0 all channels, bit n MIDI channel n. */
    int getMidiChannelData() const noexcept                         { return midiChannelData.load(); }
    void setMidiChannelData (int packed) noexcept                   { midiChannelData.store (packed); }

    bool isOpenGLEnabled() const noexcept                           { return openGL.load(); }
    void setOpenGLEnabled (bool shouldBeEnabled) noexcept           { openGL.store (shouldBeEnabled); }

    /** Scales the voice limit of samplers and synthesisers: 2, 4 and 8 divide limits above 8 by
        that value, any other value leaves them.
    */
    int getVoiceAmountMultiplier() const noexcept                   { return voiceAmountMultiplier.load(); }
    void setVoiceAmountMultiplier (int newMultiplier) noexcept      { voiceAmountMultiplier.store (newMultiplier); }

    /** A tempo chosen by the end user, in beats per minute, that overrides the host's; -1 when
        none is chosen. The block processing reads it on the audio thread.
    */
    double getGlobalTempo() const noexcept                          { return globalTempo.load(); }
    void setGlobalTempo (double newTempo) noexcept                  { globalTempo.store (newTempo); }

    /** What the main controller binds when it is prepared, so that it reads the value without
        casting on every block.
    */
    const std::atomic<double>& getGlobalTempoValue() const noexcept { return globalTempo; }

protected:
    /** Writes a settings document (UTF-8, no DTD) through a temporary file; a failure leaves the
        previous file and is reported.
    */
    juce::Result writeSettingsFile (const juce::XmlElement& xml, const juce::File& target);

private:
    void notifyScaleFactorListeners (float newFactor);
    void reportFailure (const juce::String& message);

    std::atomic<int> diskMode { 0 };
    std::atomic<bool> allSamplesFound { false };
    std::atomic<double> globalTempo { -1.0 };
    std::atomic<int> voiceAmountMultiplier { 2 };
    std::atomic<int> midiChannelData { 1 };
    std::atomic<bool> openGL { false };
    std::unique_ptr<QuorSettings::Data> settingsData;
    double scaleFactor = 1.0;
    juce::Array<juce::WeakReference<ScaleFactorListener>> scaleFactorListeners;
    juce::WeakReference<MainController> controller;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSettingManager)
    JUCE_DECLARE_NON_COPYABLE (GlobalSettingManager)
};

} // namespace quor
