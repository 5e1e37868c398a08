#include "core/controller/QuorSettings.h"

#include "core/controller/DebugLogger.h"
#include "core/controller/AudioProcessorDriver.h"
#include "core/controller/MainController.h"
#include "resources/FrontendHandler.h"

namespace quor::QuorSettings
{

namespace
{
    namespace P = ProjectSettingIds;
    namespace C = CompilerSettingIds;
    namespace E = ExpansionSettingIds;
    namespace U = UserSettingIds;
    namespace S = ScriptingSettingIds;
    namespace O = OtherSettingIds;
    namespace D = DocumentationSettingIds;
    namespace A = AudioSettingIds;
    namespace M = MidiSettingIds;
    namespace W = WorkbenchSettingIds;
    namespace F = SettingFileIds;

    const juce::String yes ("Yes"), no ("No");

    bool isOneOf (const juce::Identifier& key, std::initializer_list<juce::Identifier> keys)
    {
        return std::find (keys.begin(), keys.end(), key) != keys.end();
    }

    /** The keys whose choices are exactly "Yes", "No". */
    bool isYesNoSetting (const juce::Identifier& key)
    {
        return isOneOf (key, { P::EmbedAudioFiles, P::EmbedImageFiles, P::SupportFullDynamicsQLAC,
                               P::SupportMonoFX, P::EnableMidiInputFX, P::EnableMidiOut, P::EnableSoundGeneratorsFX,
                               P::VST3Support, P::UseRawFrontend, P::LinkExpansionsToProject, P::ReadOnlyFactoryPresets,
                               P::ForceStereoOutput, P::AdminPermissions, P::EmbedUserPresets, P::OverwriteOldUserPresets,
                               P::EnableGlobalPreprocessor, P::UseGlobalAppDataFolderWindows, P::UseGlobalAppDataFolderMacOS,
                               P::CompileWithPerfetto, P::CompileWithDebugSymbols, P::IncludeLorisInFrontend,
                               C::UseIPP, C::LegacyCPUSupport, C::RebuildPoolFiles, C::Support32BitMacOS,
                               C::FaustExternalEditor, C::EnableLoris,
                               S::EnableCallstack, S::EnableOptimizations, S::EnableDebugMode,
                               S::SaveConnectedFilesOnCompile, S::EnableMousePositioning, S::WarnIfUndefinedParameters,
                               O::UseOpenGL, O::EnableAutosave, O::AudioThreadGuardEnabled, O::AutoShowWorkspace,
                               O::EnableShaderLineNumbers, D::RefreshOnStartup, W::PlayOnRecompile, W::AddFade });
    }

    /** The keys whose fixed default is "Yes"; the other Yes/No keys default to "No", except the
        shader line numbers, which have no default.
    */
    bool defaultsToYes (const juce::Identifier& key)
    {
        return isOneOf (key, { P::EmbedAudioFiles, P::EmbedImageFiles, P::EmbedUserPresets, C::UseIPP,
                               C::RebuildPoolFiles, C::Support32BitMacOS, S::EnableMousePositioning,
                               S::WarnIfUndefinedParameters, O::EnableAutosave, O::AudioThreadGuardEnabled,
                               O::AutoShowWorkspace, D::RefreshOnStartup, W::PlayOnRecompile, W::AddFade });
    }

    /** Highest set bit of a packed integer, -1 for none. */
    int highestBit (int value)
    {
        for (int i = 31; i >= 0; --i)
            if ((static_cast<juce::uint32> (value) >> i) & 1u)
                return i;

        return -1;
    }
}

//==============================================================================
Data::Data (MainController* mainController)
    : mc (mainController)
{
    const auto groups = loadedGroupIds();

    for (const auto& g : groups)
        data.appendChild (juce::ValueTree (g), nullptr);

    for (const auto& g : groups)
        reloadGroup (g);
}

Data::~Data()
{
    data = {};
}

juce::var Data::readSetting (const juce::Identifier& key) const
{
    juce::var value;
    auto found = false;

    for (const auto& group : data)
    {
        const auto child = group.getChildWithName (key);

        if (child.isValid())
        {
            value = child.getProperty ("value");
            found = true;
            break;
        }
    }

    if (! found)
        value = defaultValueFor (key);

    const auto text = value.toString();

    if (text == yes)
        return true;

    if (text == no)
        return false;

    return value;
}

juce::var Data::defaultValueFor (const juce::Identifier& key) const
{
    if (key == S::EnableDebugMode)
        return (mc != nullptr && mc->getDebugLogger().isLogging()) ? yes : no;

    if (key == O::EnableShaderLineNumbers)
        return {};

    if (isYesNoSetting (key))
        return defaultsToYes (key) ? yes : no;

    if (key == P::Version)             return "1.0.0";
    if (key == P::BundleIdentifier)    return "com.mycompany.product";
    if (key == P::PluginCode)          return "Abcd";
    if (key == P::AAXCategoryFX)       return "AAX_ePlugInCategory_Modulation";
    if (key == P::VST3Category)        return juce::String();
    if (key == P::ExpansionType)       return "Disabled";
    if (key == U::Company)             return "My Company";
    if (key == U::CompanyCode)         return "Abcd";
    if (key == U::CompanyURL)          return "https://www.example.com";
    if (key == U::CompanyCopyright)    return "(c) My Company";
    if (key == C::VisualStudioVersion) return "Visual Studio 2017";
    if (key == S::CompileTimeout)      return 5.0;
    if (key == S::CodeFontSize)        return 17.0;
    if (key == O::AutosaveInterval)    return 5;

    if (isOneOf (key, { O::GlobalSamplePath, O::ExternalEditorPath, D::DocRepository }))
        return juce::String();

    if (key == S::GlobalScriptPath)
    {
        const auto scripts = FrontendHandler::getAppDataDirectory().getChildFile ("scripts");

        if (! scripts.isDirectory())
            scripts.createDirectory();

        return scripts.getFullPathName();
    }

    return deviceDefaultFor (key);
}

juce::var Data::deviceDefaultFor (const juce::Identifier& key) const
{
    const auto* driver = dynamic_cast<const AudioProcessorDriver*> (mc);

    if (key == M::MidiChannels)
    {
        const auto* manager = dynamic_cast<const GlobalSettingManager*> (mc);
        const auto bit = highestBit (manager != nullptr ? manager->getMidiChannelData() : 1);
        const auto choices = midiChannelChoices();
        return juce::isPositiveAndBelow (bit, choices.size()) ? choices[bit] : juce::String();
    }

    if (key == A::Device)
    {
        auto* device = driver != nullptr && driver->getDeviceManager() != nullptr ? driver->getDeviceManager()->getCurrentAudioDevice() : nullptr;
        return device != nullptr ? device->getName() : juce::String ("No Device");
    }

    if (key == A::Driver)
        return driver != nullptr && driver->getDeviceManager() != nullptr ? driver->getDeviceManager()->getCurrentAudioDeviceType() : juce::String();

    if (key == A::Output)
        return juce::String();

    if (key == A::Samplerate)
        return driver != nullptr ? driver->getCurrentSampleRate() : 0.0;

    if (key == A::BufferSize)
        return driver != nullptr ? driver->getCurrentBlockSize() : 0;

    if (key == M::MidiInput)
        return driver != nullptr ? (juce::int64) driver->enabledMidiInputMask().toInt64() : (juce::int64) 0;

    return {};
}

juce::StringArray Data::choicesFor (const juce::Identifier& key) const
{
    if (isYesNoSetting (key))
        return { yes, no };

    if (key == P::AAXCategoryFX)
        return { "AAX_ePlugInCategory_EQ", "AAX_ePlugInCategory_Dynamics", "AAX_ePlugInCategory_PitchShift",
                 "AAX_ePlugInCategory_Reverb", "AAX_ePlugInCategory_Delay", "AAX_ePlugInCategory_Modulation",
                 "AAX_ePlugInCategory_Harmonic", "AAX_ePlugInCategory_NoiseReduction", "AAX_ePlugInCategory_Dither",
                 "AAX_ePlugInCategory_SoundField", "AAX_EPlugInCategory_Effect" };

    if (key == P::VST3Category)
        return { "Analyzer", "Delay", "Distortion", "Dynamics", "EQ", "Filter", "Generator", "Mastering",
                 "Modulation", "Pitch Shift", "Restoration", "Reverb", "Spatial", "Surround", "Tools", "Drum",
                 "Synth", "Sampler" };

    if (key == P::ExpansionType)
        return { "Disabled", "FilesOnly", "Custom" };

    if (key == C::VisualStudioVersion)
        return { "Visual Studio 2017", "Visual Studio 2022" };

    if (key == M::MidiChannels)
        return midiChannelChoices();

    return {};
}

bool Data::isPathSetting (const juce::Identifier& key)
{
    return isOneOf (key, { C::QuorPath, S::GlobalScriptPath, P::RedirectSampleFolder, C::CustomNodePath,
                           C::FaustPath, O::GlobalSamplePath, O::ExternalEditorPath, D::DocRepository });
}

bool Data::isMultiToggleSetting (const juce::Identifier& key)
{
    return key == M::MidiInput;
}

juce::Array<juce::Identifier> Data::loadedGroupIds()
{
    return { F::OtherSettings, F::AudioSettings, F::MidiSettings };
}

juce::Array<juce::Identifier> Data::keysOfGroup (const juce::Identifier& groupId)
{
    if (groupId == F::ProjectSettings)
        return { P::Name, P::Version, P::Description, P::BundleIdentifier, P::PluginCode, P::EmbedAudioFiles,
                 P::EmbedImageFiles, P::SupportFullDynamicsQLAC, P::AdditionalDspLibraries, P::OSXStaticLibs,
                 P::WindowsStaticLibFolder, P::ExtraDefinitionsWindows, P::ExtraDefinitionsOSX,
                 P::ExtraDefinitionsIOS, P::ExtraDefinitionsLinux, P::AppGroupID, P::RedirectSampleFolder,
                 P::AAXCategoryFX, P::VST3Category, P::SupportMonoFX, P::EnableMidiInputFX, P::EnableMidiOut,
                 P::EnableSoundGeneratorsFX, P::VST3Support, P::UseRawFrontend, P::ExpansionType,
                 P::LinkExpansionsToProject, P::ReadOnlyFactoryPresets, P::ForceStereoOutput,
                 P::AdminPermissions, P::EmbedUserPresets, P::OverwriteOldUserPresets,
                 P::EnableGlobalPreprocessor, P::UseGlobalAppDataFolderWindows, P::UseGlobalAppDataFolderMacOS,
                 P::DefaultUserPreset, P::CompileWithPerfetto, P::CompileWithDebugSymbols,
                 P::IncludeLorisInFrontend };

    if (groupId == F::UserSettings)
        return { U::Company, U::CompanyCode, U::CompanyURL, U::CompanyCopyright, U::TeamDevelopmentID };

    if (groupId == F::CompilerSettings)
        return { C::QuorPath, C::VisualStudioVersion, C::UseIPP, C::LegacyCPUSupport, C::RebuildPoolFiles,
                 C::Support32BitMacOS, C::CustomNodePath, C::FaustPath, C::FaustExternalEditor, C::EnableLoris };

    if (groupId == F::ExpansionSettings)
        return { E::UUID, E::Tags, E::Description };

    if (groupId == F::ScriptingSettings)
        return { S::EnableCallstack, S::EnableOptimizations, S::GlobalScriptPath, S::CompileTimeout,
                 S::CodeFontSize, S::EnableDebugMode, S::SaveConnectedFilesOnCompile,
                 S::EnableMousePositioning, S::WarnIfUndefinedParameters };

    if (groupId == F::OtherSettings)
        return { O::UseOpenGL, O::GlobalSamplePath, O::EnableAutosave, O::AutosaveInterval,
                 O::AudioThreadGuardEnabled, O::ExternalEditorPath, O::AutoShowWorkspace,
                 O::EnableShaderLineNumbers };

    if (groupId == F::DocSettings)
        return { D::DocRepository, D::RefreshOnStartup };

    if (groupId == F::BralWorkbenchSettings)
        return { W::PlayOnRecompile, W::AddFade };

    return {};
}

juce::StringArray Data::midiChannelChoices()
{
    juce::StringArray choices { "All channels" };

    for (int i = 1; i <= 16; ++i)
        choices.add ("Channel " + juce::String (i));

    return choices;
}

} // namespace quor::QuorSettings
