#pragma once

#include "core/globals/AllGlobals.h"
#include "core/runtime/SafeChangeBroadcaster.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace quor
{

class MainController;

namespace QuorSettings
{

/** The user and development settings of one plug-in instance: a tree of groups ("SettingRoot",
    one child per loaded group, one child per key with a "value" property), the default and the
    choices of every key, and the settings files the groups are read from.

    Owned by the instance's global settings manager, which deletes it with itself. Every
    operation belongs to the message thread and there is no lock; the audio thread never reads
    the tree. Interested windows listen as change listeners.

    Boolean settings are stored as the texts "Yes" and "No"; `readSetting` turns exactly those two
    texts into booleans and leaves every other value (also "yes") as it is.
*/
class Data : public SafeChangeBroadcaster
{
public:
    /** Builds the tree of the three loaded groups and fills each from its settings file. */
    explicit Data (MainController* mainController);
    ~Data() override;

    /** The tree "SettingRoot" with one child per loaded group. */
    juce::ValueTree getSettingsTree() const                             { return data; }

    /** The stored value of the first group that has the key, else its default; "Yes" and "No"
        become booleans.
    */
    juce::var readSetting (const juce::Identifier& key) const;

    /** The default of a key; the empty variant for a key without one (or an unknown key). Some
        defaults are computed when asked: the global script folder is created, the audio and
        MIDI keys read the instance's device state.
    */
    juce::var defaultValueFor (const juce::Identifier& key) const;

    /** The choices of a key; empty for keys that take free text or a number. */
    juce::StringArray choicesFor (const juce::Identifier& key) const;

    static bool isPathSetting (const juce::Identifier& key);
    static bool isMultiToggleSetting (const juce::Identifier& key);

    /** "OtherSettings", "AudioSettings", "MidiSettings": the groups a plug-in instance loads. */
    static juce::Array<juce::Identifier> loadedGroupIds();

    /** The keys a group receives when it is filled; empty for the audio, MIDI and general groups
        and for unknown identifiers.
    */
    static juce::Array<juce::Identifier> keysOfGroup (const juce::Identifier& groupId);

    /** "All channels", then "Channel 1" ... "Channel 16": index n is bit n of the packed MIDI
        channel data.
    */
    static juce::StringArray midiChannelChoices();

    //==============================================================================
    /** The file a group is kept in: "DeviceSettings.xml" for the audio and MIDI groups,
        "GeneralSettings.xml" for the general group, both in the product's application-data
        folder; an invalid file for every other group.
    */
    static juce::File settingsFileFor (const juce::Identifier& groupId);

    /** Replaces the group in the tree with the content of its file and fills in missing keys. A
        missing or unreadable file gives an empty group with its defaults. A device file's own
        "DEVICESETUP" element gives an empty group; any other root keeps its keys but the group
        always carries its own type.
    */
    void reloadGroup (const juce::Identifier& groupId);

    /** Appends every key of the group's key list that it lacks, with its default; existing and
        unknown children are left alone.
    */
    void fillMissingKeys (juce::ValueTree group, const juce::Identifier& groupId) const;

    /** The group as XML, without a project's sample-folder redirect (that has its own link file).
        The caller owns the element.
    */
    static std::unique_ptr<juce::XmlElement> groupToXml (const juce::ValueTree& group);

private:
    juce::var deviceDefaultFor (const juce::Identifier& key) const;

    juce::ValueTree data { "SettingRoot" };
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (Data)
};

} // namespace QuorSettings
} // namespace quor
