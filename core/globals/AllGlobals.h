#pragma once

#include "core/globals/SharedGlobals.h"

/*  The third layer of shared global constants: the first two layers, then the settings groups and
    the identifier groups of user presets, audio-file loops, expansions, time signatures, samples
    and script parameter types. See MonolithInfoIds.h for what a shared identifier constant is.
*/

/** Ids of the settings pages and of their files. */
#define QUOR_SETTING_FILE_IDS(X) \
    X (ProjectSettings) X (UserSettings) X (CompilerSettings) X (GeneralSettings) \
    X (ExpansionSettings) X (AudioSettings) X (MidiSettings) X (ScriptingSettings) \
    X (OtherSettings) X (DocSettings) X (BralWorkbenchSettings)

#define QUOR_PROJECT_SETTING_IDS(X) \
    X (Name) X (Version) X (Description) X (BundleIdentifier) X (PluginCode) X (EmbedAudioFiles) \
    X (EmbedImageFiles) X (SupportFullDynamicsQLAC) X (AdditionalDspLibraries) X (OSXStaticLibs) \
    X (WindowsStaticLibFolder) X (ExtraDefinitionsWindows) X (ExtraDefinitionsOSX) \
    X (ExtraDefinitionsIOS) X (ExtraDefinitionsLinux) X (AppGroupID) X (RedirectSampleFolder) \
    X (AAXCategoryFX) X (VST3Category) X (SupportMonoFX) X (EnableSoundGeneratorsFX) \
    X (EnableMidiInputFX) X (EnableMidiOut) X (EnableGlobalPreprocessor) X (UseRawFrontend) \
    X (VST3Support) X (ExpansionType) X (LinkExpansionsToProject) X (ReadOnlyFactoryPresets) \
    X (ForceStereoOutput) X (AdminPermissions) X (EmbedUserPresets) X (OverwriteOldUserPresets) \
    X (UseGlobalAppDataFolderWindows) X (UseGlobalAppDataFolderMacOS) X (DefaultUserPreset) \
    X (CompileWithPerfetto) X (CompileWithDebugSymbols) X (IncludeLorisInFrontend)

#define QUOR_COMPILER_SETTING_IDS(X) \
    X (QuorPath) X (VisualStudioVersion) X (UseIPP) X (LegacyCPUSupport) X (RebuildPoolFiles) \
    X (Support32BitMacOS) X (CustomNodePath) X (FaustPath) X (FaustExternalEditor) X (EnableLoris)

#define QUOR_EXPANSION_SETTING_IDS(X) \
    X (UUID) X (Tags) X (Description)

#define QUOR_USER_SETTING_IDS(X) \
    X (Company) X (CompanyCode) X (CompanyURL) X (CompanyCopyright) X (TeamDevelopmentID)

#define QUOR_SCRIPTING_SETTING_IDS(X) \
    X (EnableCallstack) X (GlobalScriptPath) X (CompileTimeout) X (CodeFontSize) \
    X (EnableOptimizations) X (EnableDebugMode) X (WarnIfUndefinedParameters) \
    X (SaveConnectedFilesOnCompile) X (EnableMousePositioning)

#define QUOR_OTHER_SETTING_IDS(X) \
    X (GlobalSamplePath) X (UseOpenGL) X (EnableShaderLineNumbers) X (EnableAutosave) \
    X (AutosaveInterval) X (AudioThreadGuardEnabled) X (ExternalEditorPath) X (AutoShowWorkspace)

#define QUOR_DOCUMENTATION_SETTING_IDS(X) \
    X (DocRepository) X (RefreshOnStartup)

/** "Samplerate" here is a different key from the "SampleRate" of sample and audio-file data. */
#define QUOR_AUDIO_SETTING_IDS(X) \
    X (Driver) X (Device) X (Output) X (Samplerate) X (BufferSize)

#define QUOR_MIDI_SETTING_IDS(X) \
    X (MidiInput) X (MidiChannels)

#define QUOR_WORKBENCH_SETTING_IDS(X) \
    X (PlayOnRecompile) X (AddFade)

/** Sections of a user-preset tree, which the host state chunk carries as well. */
#define QUOR_USER_PRESET_IDS(X) \
    X (MPEData) X (MidiAutomation) X (Modules) X (Preset) X (CustomJSON) X (AdditionalStates)

/** Metadata keys that the audio-file pool reads from a file: sample rate and loop. */
#define QUOR_AUDIO_FILE_LOOP_IDS(X) \
    X (SampleRate) X (LoopEnabled) X (LoopStart) X (LoopEnd)

/** Keys of an expansion's info tree and packed data, with the framework version it was made with. */
#define QUOR_EXPANSION_IDS(X) \
    X (ExpansionInfo) X (Preset) X (Scripts) X (HeaderData) X (Fonts) X (QuorVersion) X (Name) \
    X (ProjectName) X (ProjectVersion) X (Version) X (Data)

/** Keys of a MIDI sequence's time signature and loop range. */
#define QUOR_TIME_SIGNATURE_IDS(X) \
    X (Nominator) X (Denominator) X (NumBars) X (LoopStart) X (LoopEnd) X (Tempo)

/** Property keys of a sampler sound in a sample map. */
#define QUOR_SAMPLE_IDS(X) \
    X (Unused) X (ID) X (FileName) X (Root) X (HiKey) X (LoKey) X (LoVel) X (HiVel) X (RRGroup) \
    X (Volume) X (Pan) X (Normalized) X (NormalizedPeak) X (Pitch) X (SampleStart) X (SampleEnd) \
    X (SampleStartMod) X (LoopStart) X (LoopEnd) X (LoopXFade) X (LoopEnabled) \
    X (LowerVelocityXFade) X (UpperVelocityXFade) X (SampleState) X (Reversed) X (GainTable) \
    X (PitchTable) X (LowPassTable) X (NumQuarters)

/** Type names of typed script parameters; "int" and "double" are reserved words, so their
    constants are `Int` and `Double`.
*/
#define QUOR_PARAMETER_TYPE_IDS(X, NAMED_X) \
    X (undefined) NAMED_X (Int, "int") NAMED_X (Double, "double") X (number) X (string) X (Colour) \
    X (Array) X (Buffer) X (ObjectWithLength) X (JSON) X (ScriptObject) X (IndexOrArray) \
    X (object) X (AudioData) X (Function) X (ComplexType) X (NotUndefined)

namespace quor::QuorSettings
{
namespace SettingFileIds            { QUOR_SETTING_FILE_IDS (QUOR_DECLARE_ID) }
namespace ProjectSettingIds         { QUOR_PROJECT_SETTING_IDS (QUOR_DECLARE_ID) }
namespace CompilerSettingIds        { QUOR_COMPILER_SETTING_IDS (QUOR_DECLARE_ID) }
namespace ExpansionSettingIds       { QUOR_EXPANSION_SETTING_IDS (QUOR_DECLARE_ID) }
namespace UserSettingIds            { QUOR_USER_SETTING_IDS (QUOR_DECLARE_ID) }
namespace ScriptingSettingIds       { QUOR_SCRIPTING_SETTING_IDS (QUOR_DECLARE_ID) }
namespace OtherSettingIds           { QUOR_OTHER_SETTING_IDS (QUOR_DECLARE_ID) }
namespace DocumentationSettingIds   { QUOR_DOCUMENTATION_SETTING_IDS (QUOR_DECLARE_ID) }
namespace AudioSettingIds           { QUOR_AUDIO_SETTING_IDS (QUOR_DECLARE_ID) }
namespace MidiSettingIds            { QUOR_MIDI_SETTING_IDS (QUOR_DECLARE_ID) }
namespace WorkbenchSettingIds       { QUOR_WORKBENCH_SETTING_IDS (QUOR_DECLARE_ID) }
} // namespace quor::QuorSettings

namespace quor::UserPresetIds       { QUOR_USER_PRESET_IDS (QUOR_DECLARE_ID) }
namespace quor::AudioFileLoopIds    { QUOR_AUDIO_FILE_LOOP_IDS (QUOR_DECLARE_ID) }
namespace quor::ExpansionIds        { QUOR_EXPANSION_IDS (QUOR_DECLARE_ID) }
namespace quor::TimeSignatureIds    { QUOR_TIME_SIGNATURE_IDS (QUOR_DECLARE_ID) }
namespace quor::SampleIds           { QUOR_SAMPLE_IDS (QUOR_DECLARE_ID) }

namespace quor::ParameterTypeIds
{
QUOR_PARAMETER_TYPE_IDS (QUOR_DECLARE_ID, QUOR_DECLARE_NAMED_ID)

/** The name under which the script engine shows a parameter's type byte, a set of flags (int 1,
    double 2, string 4, Array 8, Buffer 16, JSON 32, ScriptObject 64, Function 128). Only the
    single flags and the combinations the engine uses have names; every other byte is "Unknown".
    Any thread may call it; only for an unnamed byte does it pool a text, under JUCE's pool lock.
*/
juce::Identifier getTypeName (juce::uint8 typeByte);
} // namespace quor::ParameterTypeIds
