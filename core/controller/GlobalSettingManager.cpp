#include "core/controller/GlobalSettingManager.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/DebugLogger.h"
#include "core/controller/MainController.h"
#include "core/controller/QuorSettings.h"
#include "core/controller/SampleManager.h"
#include "modules/sound_generators/ModulatorSynthChain.h"
#include "resources/FrontendHandler.h"

#include <cmath>

namespace quor
{

namespace
{
    bool isUsableScaleFactor (double factor)
    {
        return std::isfinite (factor) && factor > 0.0;
    }

    std::unique_ptr<juce::XmlElement> parseSettingsFile (const juce::String& fileName)
    {
        const auto file = FrontendHandler::getAppDataDirectory().getChildFile (fileName);
        return file.existsAsFile() ? juce::parseXML (file) : nullptr;
    }
}

GlobalSettingManager::GlobalSettingManager()
{
    // Until the general settings are read, the interface starts with what the device file says;
    // it stores the factor in single precision.
    if (auto xml = parseSettingsFile ("DeviceSettings.xml"))
    {
        const auto factor = (double) (float) xml->getDoubleAttribute ("SCALE_FACTOR", 1.0);

        if (isUsableScaleFactor (factor))
            scaleFactor = factor;

        openGL.store (xml->getBoolAttribute ("OPEN_GL", false));
    }
}

GlobalSettingManager::~GlobalSettingManager()
{
    saveGeneralSettings();

    masterReference.clear();
    scaleFactorListeners.clear();
    settingsData.reset();
}

void GlobalSettingManager::setSettingsData (std::unique_ptr<QuorSettings::Data> newData)
{
    settingsData = std::move (newData);
}

//==============================================================================
void GlobalSettingManager::loadGeneralSettings (MainController* mc, bool checkSamples)
{
    controller = mc;

    auto xml = parseSettingsFile ("GeneralSettings.xml");

    if (xml == nullptr)
        return;

    diskMode.store (xml->getIntAttribute ("DISK_MODE", 0));

    // A broken factor would give the editor no usable size.
    if (const auto factor = xml->getDoubleAttribute ("SCALE_FACTOR", 1.0); isUsableScaleFactor (factor))
        scaleFactor = factor;

    midiChannelData.store (xml->getIntAttribute ("MIDI_CHANNELS", 1));
    voiceAmountMultiplier.store (xml->getIntAttribute ("VOICE_AMOUNT_MULTIPLIER", 2));
    openGL.store (xml->getBoolAttribute ("OPEN_GL", false));

    if (mc != nullptr)
    {
        mc->getSampleManager().setDiskMode (diskMode.load());

        if (auto* chain = mc->getMainSynthChain())
            chain->getMidiChannelFilter().restoreFromData (midiChannelData.load());
    }

    if (checkSamples)
        allSamplesFound.store (xml->getBoolAttribute ("SAMPLES_FOUND", false));
}

juce::Result GlobalSettingManager::saveGeneralSettings()
{
    juce::XmlElement xml ("GLOBAL_SETTINGS");
    xml.setAttribute ("DISK_MODE", diskMode.load());
    xml.setAttribute ("SCALE_FACTOR", scaleFactor);
    xml.setAttribute ("VOICE_AMOUNT_MULTIPLIER", voiceAmountMultiplier.load());
    xml.setAttribute ("MIDI_CHANNELS", midiChannelData.load());
    xml.setAttribute ("SAMPLES_FOUND", allSamplesFound.load());
    xml.setAttribute ("OPEN_GL", openGL.load());

    return writeSettingsFile (xml, FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml"));
}

juce::Result GlobalSettingManager::writeSettingsFile (const juce::XmlElement& xml, const juce::File& target)
{
    // The XML writer goes through a temporary file, so a failure leaves the previous document.
    if (xml.writeTo (target))
        return juce::Result::ok();

    const auto message = "Can't write the settings file " + target.getFullPathName();
    reportFailure (message);
    return juce::Result::fail (message);
}

void GlobalSettingManager::reportFailure (const juce::String& message)
{
    // The process console always; the controller's console and debug log while it lives (the
    // controller is destroyed before this manager when the instance goes away).
    juce::Logger::writeToLog (message);

    if (auto* mc = controller.get())
    {
        mc->getConsoleHandler().writeToConsole (message, 1, nullptr);
        mc->getDebugLogger().logMessage (message);
    }
}

//==============================================================================
void GlobalSettingManager::setGlobalScaleFactor (double newFactor, juce::NotificationType notification)
{
    if (newFactor == scaleFactor)
        return;

    scaleFactor = newFactor;

    if (notification == juce::sendNotificationSync)
    {
        notifyScaleFactorListeners ((float) newFactor);
        return;
    }

    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<GlobalSettingManager> (this), newFactor]
    {
        if (auto* manager = weakThis.get())
            manager->notifyScaleFactorListeners ((float) newFactor);
    });
}

void GlobalSettingManager::notifyScaleFactorListeners (float newFactor)
{
    for (int i = 0; i < scaleFactorListeners.size(); ++i)
        if (auto* l = scaleFactorListeners.getReference (i).get())
            l->scaleFactorChanged (newFactor);
}

void GlobalSettingManager::addScaleFactorListener (ScaleFactorListener* l)
{
    for (const auto& existing : scaleFactorListeners)
        if (existing.get() == l)
            return;

    scaleFactorListeners.add (l);
}

void GlobalSettingManager::removeScaleFactorListener (ScaleFactorListener* l)
{
    for (int i = scaleFactorListeners.size(); --i >= 0;)
        if (scaleFactorListeners.getReference (i).get() == l)
            scaleFactorListeners.remove (i);
}

} // namespace quor
