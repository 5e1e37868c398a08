#include "core/globals/AllGlobals.h"
#include "SharedIdsOtherUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{
using IdList = std::vector<const juce::Identifier*>;

#define QUOR_ADDRESS_OF_ID(name) &name,
#define QUOR_ADDRESS_OF_NAMED_ID(name, text) &name,

struct GroupCase
{
    const char* group;
    std::function<IdList()> ids;
    size_t count;
    const char* first;
    const char* last;
};

#define QUOR_GROUP_CASE(group, list, count, first, last) \
    { #group, [] { using namespace group; return IdList { list (QUOR_ADDRESS_OF_ID) }; }, count, first, last }

TEST (SharedIds, EveryGroupHoldsItsTextsInOrder)
{
    namespace settings = quor::QuorSettings;

    const GroupCase cases[] = {
        QUOR_GROUP_CASE (quor::MonolithInfoIds, QUOR_MONOLITH_INFO_IDS, 8, "MonolithSplitAmount", "SampleRate"),
        QUOR_GROUP_CASE (quor::dispatch::DispatchIds, QUOR_DISPATCH_IDS, 15, "modules", "namecolour"),
        QUOR_GROUP_CASE (quor::MarkdownStyleIds, QUOR_MARKDOWN_STYLE_IDS, 14, "Font", "UseSpecialBoldFont"),
        QUOR_GROUP_CASE (quor::MarkdownDatabaseIds, QUOR_MARKDOWN_DATABASE_IDS, 5, "URL", "FilePath"),
        QUOR_GROUP_CASE (mcl::EditorSettingIds, QUOR_EDITOR_SETTING_IDS, 7, "MapWidth", "FixWeirdTab"),
        QUOR_GROUP_CASE (mcl::EditorShortcutIds, QUOR_EDITOR_SHORTCUT_IDS, 14, "show_fold_map", "goto_redo"),
        QUOR_GROUP_CASE (quor::RingBufferIds, QUOR_RING_BUFFER_IDS, 2, "BufferLength", "NumChannels"),
        QUOR_GROUP_CASE (dravix::NetworkPropertyIds, QUOR_NETWORK_PROPERTY_IDS, 91, "Network", "SuspendOnSilence"),
        QUOR_GROUP_CASE (settings::SettingFileIds, QUOR_SETTING_FILE_IDS, 11, "ProjectSettings", "BralWorkbenchSettings"),
        QUOR_GROUP_CASE (settings::ProjectSettingIds, QUOR_PROJECT_SETTING_IDS, 39, "Name", "IncludeLorisInFrontend"),
        QUOR_GROUP_CASE (settings::CompilerSettingIds, QUOR_COMPILER_SETTING_IDS, 10, "QuorPath", "EnableLoris"),
        QUOR_GROUP_CASE (settings::ExpansionSettingIds, QUOR_EXPANSION_SETTING_IDS, 3, "UUID", "Description"),
        QUOR_GROUP_CASE (settings::UserSettingIds, QUOR_USER_SETTING_IDS, 5, "Company", "TeamDevelopmentID"),
        QUOR_GROUP_CASE (settings::ScriptingSettingIds, QUOR_SCRIPTING_SETTING_IDS, 9, "EnableCallstack", "EnableMousePositioning"),
        QUOR_GROUP_CASE (settings::OtherSettingIds, QUOR_OTHER_SETTING_IDS, 8, "GlobalSamplePath", "AutoShowWorkspace"),
        QUOR_GROUP_CASE (settings::DocumentationSettingIds, QUOR_DOCUMENTATION_SETTING_IDS, 2, "DocRepository", "RefreshOnStartup"),
        QUOR_GROUP_CASE (settings::AudioSettingIds, QUOR_AUDIO_SETTING_IDS, 5, "Driver", "BufferSize"),
        QUOR_GROUP_CASE (settings::MidiSettingIds, QUOR_MIDI_SETTING_IDS, 2, "MidiInput", "MidiChannels"),
        QUOR_GROUP_CASE (settings::WorkbenchSettingIds, QUOR_WORKBENCH_SETTING_IDS, 2, "PlayOnRecompile", "AddFade"),
        QUOR_GROUP_CASE (quor::UserPresetIds, QUOR_USER_PRESET_IDS, 6, "MPEData", "AdditionalStates"),
        QUOR_GROUP_CASE (quor::AudioFileLoopIds, QUOR_AUDIO_FILE_LOOP_IDS, 4, "SampleRate", "LoopEnd"),
        QUOR_GROUP_CASE (quor::ExpansionIds, QUOR_EXPANSION_IDS, 11, "ExpansionInfo", "Data"),
        QUOR_GROUP_CASE (quor::TimeSignatureIds, QUOR_TIME_SIGNATURE_IDS, 6, "Nominator", "Tempo"),
        QUOR_GROUP_CASE (quor::SampleIds, QUOR_SAMPLE_IDS, 29, "Unused", "NumQuarters"),
        { "quor::ParameterTypeIds",
          [] { using namespace quor::ParameterTypeIds;
               return IdList { QUOR_PARAMETER_TYPE_IDS (QUOR_ADDRESS_OF_ID, QUOR_ADDRESS_OF_NAMED_ID) }; },
          17, "undefined", "NotUndefined" }
    };

    size_t total = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.group);
        const auto ids = c.ids();

        ASSERT_EQ (ids.size(), c.count);
        EXPECT_EQ (ids.front()->toString(), c.first);
        EXPECT_EQ (ids.back()->toString(), c.last);

        std::set<juce::String> texts;

        for (auto* id : ids)
        {
            EXPECT_TRUE (id->isValid());
            texts.insert (id->toString());
        }

        EXPECT_EQ (texts.size(), ids.size()) << "a text occurs twice in one group";
        total += ids.size();
    }

    EXPECT_EQ (std::size (cases), 25u);
    EXPECT_EQ (total, 325u);
}

TEST (SharedIds, KeepTheStoredSpellingsAndReservedWordNames)
{
    EXPECT_EQ (quor::MonolithInfoIds::MonolitSplitParts.toString(), "MonolitSplitParts");
    EXPECT_EQ (quor::ParameterTypeIds::Int.toString(), "int");
    EXPECT_EQ (quor::ParameterTypeIds::Double.toString(), "double");
    EXPECT_EQ (dravix::NetworkPropertyIds::FactoryPath.toString(), "FactoryPath");
}

TEST (SharedIds, AKeyWrittenInOneUnitIsFoundUnderAnyEqualIdentifier)
{
    const auto tree = otherUnit::writeSampleTree ("Sample 7");

    // Each unit has its own constant, and all of them and a name made at run time are one key.
    const juce::Identifier fromFile (juce::String ("I") + "D");
    EXPECT_NE (&otherUnit::getNetworkId(), &dravix::NetworkPropertyIds::ID);

    for (const auto* id : { &otherUnit::getNetworkId(), &dravix::NetworkPropertyIds::ID, &quor::SampleIds::ID, &fromFile })
    {
        EXPECT_EQ (*id, quor::SampleIds::ID);
        EXPECT_EQ (tree[*id], juce::var ("Sample 7"));
    }

    EXPECT_EQ (tree.getNumProperties(), 1);
}

TEST (SharedIds, SamplerateAndSampleRateAreDifferentKeys)
{
    juce::ValueTree settings ("AudioSettings");
    settings.setProperty (quor::QuorSettings::AudioSettingIds::Samplerate, 48000, nullptr);

    EXPECT_NE (quor::QuorSettings::AudioSettingIds::Samplerate, quor::AudioFileLoopIds::SampleRate);
    EXPECT_FALSE (settings.hasProperty (quor::AudioFileLoopIds::SampleRate));
    EXPECT_FALSE (settings.hasProperty (quor::MonolithInfoIds::SampleRate));
    EXPECT_EQ (quor::AudioFileLoopIds::SampleRate, quor::MonolithInfoIds::SampleRate);
}

TEST (ParameterTypeIds, NamesEveryTypeByteTheEngineUses)
{
    const struct { int typeByte; const char* name; } cases[] = {
        { 0, "undefined" }, { 1, "int" }, { 2, "double" }, { 3, "number" }, { 4, "string" },
        { 7, "Colour" }, { 8, "Array" }, { 9, "IndexOrArray" }, { 16, "Buffer" }, { 24, "AudioData" },
        { 28, "ObjectWithLength" }, { 32, "JSON" }, { 64, "ScriptObject" }, { 96, "object" },
        { 128, "Function" }, { 252, "ComplexType" },
        { 5, "Unknown" }, { 6, "Unknown" }, { 255, "Unknown" }
    };

    for (const auto& c : cases)
        EXPECT_EQ (quor::ParameterTypeIds::getTypeName ((juce::uint8) c.typeByte).toString(), c.name) << c.typeByte;
}

TEST (SharedGlobals, ListTheFloatSanitizerSelfCheckOncePerProcess)
{
    // This unit and the other test unit both include the shared globals.
    juce::Array<juce::UnitTest*> found;

    for (auto* test : juce::UnitTest::getAllTests())
        if (test->getName() == "Testing float sanitizer")
            found.add (test);

    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0], &quor::floatSanitizerTest);
    EXPECT_TRUE (found[0]->getCategory().isEmpty());
}
} // namespace
