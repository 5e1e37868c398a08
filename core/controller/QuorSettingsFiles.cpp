#include "core/controller/QuorSettings.h"

#include "resources/FrontendHandler.h"

namespace quor::QuorSettings
{

juce::File Data::settingsFileFor (const juce::Identifier& groupId)
{
    if (groupId == SettingFileIds::AudioSettings || groupId == SettingFileIds::MidiSettings)
        return FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml");

    if (groupId == SettingFileIds::GeneralSettings)
        return FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml");

    return {};
}

void Data::reloadGroup (const juce::Identifier& groupId)
{
    const auto file = settingsFileFor (groupId);
    juce::ValueTree group;

    if (file.existsAsFile())
    {
        if (auto xml = juce::parseXML (file))
        {
            const auto loaded = juce::ValueTree::fromXml (*xml);
            const auto isDeviceGroup = groupId == SettingFileIds::AudioSettings || groupId == SettingFileIds::MidiSettings;

            if (loaded.isValid() && ! (isDeviceGroup && loaded.hasType ("DEVICESETUP")))
            {
                // A root of another type keeps its keys, but the group is found by its own type.
                group = juce::ValueTree (groupId);
                group.copyPropertiesAndChildrenFrom (loaded, nullptr);
            }
        }
    }

    if (! group.isValid())
        group = juce::ValueTree (groupId);

    data.removeChild (data.getChildWithName (groupId), nullptr);
    data.appendChild (group, nullptr);

    fillMissingKeys (group, groupId);
}

void Data::fillMissingKeys (juce::ValueTree group, const juce::Identifier& groupId) const
{
    for (const auto& key : keysOfGroup (groupId))
    {
        if (group.getChildWithName (key).isValid())
            continue;

        juce::ValueTree child (key);
        child.setProperty ("value", defaultValueFor (key), nullptr);
        group.appendChild (child, nullptr);
    }
}

std::unique_ptr<juce::XmlElement> Data::groupToXml (const juce::ValueTree& group)
{
    auto copy = group.createCopy();

    if (copy.hasType (SettingFileIds::ProjectSettings))
        copy.removeChild (copy.getChildWithName (ProjectSettingIds::RedirectSampleFolder), nullptr);

    return copy.createXml();
}

} // namespace quor::QuorSettings
