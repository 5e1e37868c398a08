#include "core/module_model/ModulatorSynthChainFactoryType.h"
#include "core/module_model/TestModules.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "modules/sound_generators/AudioLooper.h"
#include "modules/sound_generators/GlobalModulatorContainer.h"
#include "modules/sound_generators/MacroModulationSource.h"
#include "modules/sound_generators/ModulatorSynthGroup.h"
#include "modules/sound_generators/NoiseSynth.h"
#include "modules/sound_generators/SendContainer.h"
#include "modules/sound_generators/SilentSynth.h"
#include "modules/sound_generators/SineSynth.h"
#include "modules/sound_generators/WaveSynth.h"
#include "modules/sound_generators/WavetableSynth.h"
#include "sampler/ModulatorSampler.h"
#include "scripting/processors/JavascriptSynthesiser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr auto G = Modulation::GainMode;
constexpr auto P = Modulation::PitchMode;
constexpr auto Pan = Modulation::PanMode;
constexpr int factoryVoices = 16;

template <class T, class Base>
bool isA (Base* object)
{
    return dynamic_cast<T*> (object) != nullptr;
}

struct ChainCase
{
    juce::String id;
    Modulation::Mode mode;
    juce::uint32 colour = 0;    // 0: the chain's default colour
};

struct CreationCase
{
    int index;
    bool (*isOfClass) (Processor*);
    bool (*isVoiceOfClass) (juce::SynthesiserVoice*);   // null: no voices
    bool (*isSoundOfClass) (juce::SynthesiserSound*);   // null: no sound
    std::vector<ChainCase> extraChains;
    int numParameters;
    const char* lastParameter;
    bool needsGainEnvelope;
    bool getsDefaultEnvelope;
    int disabledChains;     // bit i: internal chain i
    bool gainBypassed;
    bool pitchBypassed;
};

std::vector<ChainCase> macroChains()
{
    std::vector<ChainCase> chains;

    for (int i = 1; i <= 8; ++i)
        chains.push_back ({ "Macro " + juce::String (i), G });

    return chains;
}

const std::vector<CreationCase>& creationTable()
{
    static const std::vector<CreationCase> table = {
        { 1, isA<SineSynth>, isA<SineSynthVoice>, isA<SineWaveSound>, {}, 10, "SaturationAmount", true, true, 0, false, false },
        { 2, isA<ModulatorSynthChain>, nullptr, nullptr, {}, 4, "KillFadeTime", true, false, 0b0100, false, true },
        { 3, isA<GlobalModulatorContainer>, isA<GlobalModulatorContainerVoice>, isA<GlobalModulatorContainerSound>,
          {}, 4, "KillFadeTime", false, false, 0b1100, false, false },
        { 4, isA<WaveSynth>, isA<WaveSynthVoice>, isA<WaveSound>,
          { { "Mix Modulation", G }, { "Osc2 Pitch Modulation", P } }, 17, "HardSync", true, true, 0, false, false },
        { 5, isA<NoiseSynth>, isA<NoiseVoice>, isA<NoiseSound>, {}, 4, "KillFadeTime", true, true, 0, false, true },
        { 6, isA<WavetableSynth>, isA<WavetableSynthVoice>, nullptr,
          { { "Table Index", G }, { "Table Index Bipolar", Pan } }, 8, "RefreshMipmap", true, true, 0, false, false },
        { 7, isA<AudioLooper>, isA<AudioLooperVoice>, isA<AudioLooperSound>, {}, 10, "Reversed", true, true, 0, false, false },
        { 9, isA<JavascriptSynthesiser>, isA<JavascriptSynthesiser::Voice>, isA<JavascriptSynthesiser::Sound>,
          { { "Extra1", G, 0xff888888 }, { "Extra2", G, 0xff888888 } }, 4, "KillFadeTime", true, true, 0, false, false },
        { 10, isA<MacroModulationSource>, isA<MacroModulationSourceVoice>, isA<MacroModulationSourceSound>,
          macroChains(), 4, "KillFadeTime", false, false, 0, false, false },
        { 11, isA<SendContainer>, nullptr, nullptr, {}, 4, "KillFadeTime", true, false, 0, false, false },
        { 12, isA<SilentSynth>, isA<SilentVoice>, isA<SilentSound>, {}, 4, "KillFadeTime", false, false, 0, true, true },
    };

    return table;
}

/** Deletes the modules that chains hand back at once, as while the plug-in instance is torn
    down, so that modules added to a generator's chains go with the generator.
*/
struct DeletingController : public ModuleTestController
{
    DeletingController()    { setIsBeingDeleted(); }
};

struct ModulatorSynthChainFactoryTest : public ::testing::Test
{
    std::unique_ptr<ModulatorSynth> create (int index)
    {
        return std::unique_ptr<ModulatorSynth> (dynamic_cast<ModulatorSynth*> (factory.createProcessor (index, "G" + juce::String (index))));
    }

    std::unique_ptr<ModulatorSynth> create (const juce::String& type)
    {
        return create (factory.getProcessorTypeIndex (type));
    }

    DeletingController mc;
    std::unique_ptr<TestModule> owner = std::make_unique<TestModule> (&mc, "Owner");
    ModulatorSynthChainFactoryType factory { factoryVoices, owner.get() };
};

} // namespace

//==============================================================================
TEST_F (ModulatorSynthChainFactoryTest, ListsTheThirteenGeneratorTypesInTableOrder)
{
    const std::vector<std::pair<const char*, const char*>> rows = {
        { "StreamingSampler", "Sampler" },
        { "SineSynth", "Sine Wave Generator" },
        { "SynthChain", "Container" },
        { "GlobalModulatorContainer", "Global Modulator Container" },
        { "WaveSynth", "Waveform Generator" },
        { "Noise", "Noise Generator" },
        { "WavetableSynth", "Wavetable Synthesiser" },
        { "AudioLooper", "Audio Loop Player" },
        { "SynthGroup", "Synthesiser Group" },
        { "ScriptSynth", "Dravix Synthesiser" },
        { "MacroModulationSource", "Macro Modulation Source" },
        { "SendContainer", "Send Container" },
        { "SilentSynth", "Silent Synth" },
    };

    ASSERT_EQ (factory.getTypeNames().size(), (int) rows.size());
    EXPECT_EQ (factory.getNumProcessors(), 13);

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = factory.getTypeNames().getReference (i);
        EXPECT_EQ (row.type.toString(), rows[(size_t) i].first);
        EXPECT_EQ (row.name, rows[(size_t) i].second);
        EXPECT_EQ (row.index, -1);
        EXPECT_EQ (factory.getProcessorTypeIndex (rows[(size_t) i].first), i);
    }

    EXPECT_EQ (factory.getProcessorTypeIndex ("Sampler"), -1);
    EXPECT_EQ (factory.getProcessorTypeIndex ("Container"), -1);
}

TEST_F (ModulatorSynthChainFactoryTest, CreatesEachTypeWithItsClassVoicesSoundChainsAndFlags)
{
    for (const auto& c : creationTable())
    {
        const auto& row = factory.getTypeNames().getReference (c.index);
        SCOPED_TRACE (row.type.toString());

        auto synth = create (c.index);
        ASSERT_NE (synth, nullptr);
        EXPECT_TRUE (c.isOfClass (synth.get()));
        EXPECT_EQ (synth->getType(), row.type);
        EXPECT_EQ (synth->getName(), row.name);
        EXPECT_EQ (synth->getId(), "G" + juce::String (c.index));
        EXPECT_EQ (synth->getMainController(), &mc);
        EXPECT_EQ (synth->getParentProcessor(), nullptr);
        EXPECT_TRUE (synth->areModChainsFinalised());

        const auto isSendContainer = row.type == juce::Identifier ("SendContainer");
        EXPECT_EQ (synth->getVoiceAmount(), isSendContainer ? 1 : factoryVoices);

        ASSERT_EQ (synth->getNumVoices(), c.isVoiceOfClass != nullptr ? factoryVoices : 0);

        for (int v = 0; v < synth->getNumVoices(); ++v)
        {
            EXPECT_TRUE (c.isVoiceOfClass (synth->getVoice (v)));
            EXPECT_EQ (synth->getVoice (v)->getVoiceIndex(), v);
        }

        ASSERT_EQ (synth->getNumSounds(), c.isSoundOfClass != nullptr ? 1 : 0);

        if (c.isSoundOfClass != nullptr)
        {
            EXPECT_TRUE (c.isSoundOfClass (synth->getSound (0).get()));
        }

        const auto numExtra = (int) c.extraChains.size();
        EXPECT_EQ (synth->getModChains().size(), 2 + numExtra);
        EXPECT_EQ (synth->getNumInternalChains(), 4 + numExtra);
        ASSERT_EQ (synth->getNumChildProcessors(), 4 + numExtra);
        EXPECT_EQ (synth->getChildProcessor (4 + numExtra), nullptr);

        for (int k = 0; k < numExtra; ++k)
        {
            const auto& expected = c.extraChains[(size_t) k];
            auto* chain = dynamic_cast<ModulatorChain*> (synth->getChildProcessor (4 + k));
            ASSERT_NE (chain, nullptr);
            EXPECT_EQ (chain, synth->getModChains()[2 + k].getChain());
            EXPECT_EQ (chain->getId(), expected.id);
            EXPECT_EQ (chain->getMode(), expected.mode) << expected.id;
            EXPECT_EQ (chain->getNumVoices(), synth->getVoiceAmount());
            EXPECT_EQ (chain->getParentProcessor(), synth.get());

            if (expected.colour != 0)
            {
                EXPECT_EQ (chain->getColour().getARGB(), expected.colour) << expected.id;
            }
        }

        EXPECT_EQ (synth->getNumParameters(), c.numParameters);
        EXPECT_EQ (synth->getIdentifierForParameterIndex (c.numParameters - 1).toString(), c.lastParameter);

        EXPECT_EQ (synth->needsGainEnvelope(), c.needsGainEnvelope);

        for (int i = 0; i < ModulatorSynth::numInternalChains; ++i)
            EXPECT_EQ (synth->isChainDisabled (i), ((c.disabledChains >> i) & 1) != 0) << "chain " << i;

        EXPECT_EQ (synth->getGainChain()->isBypassed(), c.gainBypassed);
        EXPECT_EQ (synth->getPitchChain()->isBypassed(), c.pitchBypassed);

        synth->addDefaultGainEnvelope();
        EXPECT_EQ (synth->getGainChain()->getHandler()->getNumProcessors(), c.getsDefaultEnvelope ? 1 : 0);
    }
}

TEST_F (ModulatorSynthChainFactoryTest, TypesRegisterTheirEditorStatesBehindTheGeneratorStates)
{
    struct Case { const char* type; std::vector<const char*> states; };

    const Case cases[] = {
        { "WaveSynth", { "MixChainShown" } },
        { "WavetableSynth", { "TableIndexChainShown" } },
        { "ScriptSynth", { "contentShown", "onInitOpen", "onControlOpen" } },
    };

    for (const auto& c : cases)
    {
        auto synth = create (c.type);

        for (int i = 0; i < (int) c.states.size(); ++i)
            synth->setEditorState (ModulatorSynth::numModulatorSynthEditorStates + i, true);

        const auto states = synth->exportAsValueTree().getChildWithName ("EditorStates");

        for (auto* name : c.states)
            EXPECT_TRUE (states.hasProperty (name)) << c.type << " " << name;
    }
}

TEST_F (ModulatorSynthChainFactoryTest, GlobalModulatorContainerOwnsItsChainRules)
{
    auto synth = create ("GlobalModulatorContainer");
    auto* chain = synth->getGainChain();

    EXPECT_EQ (chain->getId(), "Global Modulators");
    EXPECT_EQ (chain->getColour().getARGB(), 0xff88a3a8u);
    EXPECT_TRUE (static_cast<bool> (synth->getModChains()[0].envelopeCallback));

    auto* constrainer = chain->getFactoryType()->getConstrainer();
    ASSERT_NE (dynamic_cast<NoGlobalsConstrainer*> (constrainer), nullptr);
    EXPECT_EQ (constrainer->getDescription(), "No global modulators");
    EXPECT_TRUE (chain->getFactoryType()->allowType ("GlobalTimeVariantModulator"));
    EXPECT_TRUE (chain->getFactoryType()->allowType ("GlobalEnvelopeModulator"));
}

TEST_F (ModulatorSynthChainFactoryTest, OnlyTheGlobalModulatorContainerMakesVoiceStartValuesServeOneVoice)
{
    struct Case { const char* type; float secondStart; };

    const Case cases[] = {
        { "GlobalModulatorContainer", -1.0f },
        { "SineSynth", 1.0f },
    };

    for (const auto& c : cases)
    {
        auto synth = create (c.type);
        auto* m = new ConstantModulator (&mc, "Constant", factoryVoices, Modulation::GainMode);
        synth->getGainChain()->getHandler()->add (m, nullptr);

        EXPECT_EQ (m->startVoice (0), 1.0f) << c.type;
        EXPECT_EQ (m->startVoice (1), c.secondStart) << c.type;
    }
}

TEST_F (ModulatorSynthChainFactoryTest, ContainersGetTheirOwnFactoriesAndConstrainers)
{
    auto chain = create ("SynthChain");
    auto* childFactory = dynamic_cast<ModulatorSynthChainFactoryType*> (dynamic_cast<Chain&> (*chain).getFactoryType());
    ASSERT_NE (childFactory, nullptr);
    EXPECT_EQ (childFactory->getNumVoices(), factoryVoices);
    EXPECT_EQ (childFactory->getOwner(), chain.get());

    ModulatorSynthChainFactoryType wide (256, owner.get());
    auto send = std::unique_ptr<Processor> (wide.createProcessor (11, "Send"));
    auto& container = dynamic_cast<SendContainer&> (*send);
    EXPECT_EQ (container.getVoiceAmount(), 1);
    EXPECT_EQ (container.getNumVoices(), 0);
    EXPECT_NE (dynamic_cast<NoMidiInputConstrainer*> (container.getEffectChain()->getFactoryType()->getConstrainer()), nullptr);
}

TEST_F (ModulatorSynthChainFactoryTest, CreatesTheSamplerAndTheSynthGroupWithTheFactorysVoices)
{
    auto sampler = create ("StreamingSampler");
    ASSERT_NE (dynamic_cast<ModulatorSampler*> (sampler.get()), nullptr);
    EXPECT_EQ (sampler->getVoiceAmount(), factoryVoices);

    auto group = create ("SynthGroup");
    auto* g = dynamic_cast<ModulatorSynthGroup*> (group.get());
    ASSERT_NE (g, nullptr);
    EXPECT_EQ (g->getVoiceAmount(), factoryVoices);
    EXPECT_EQ (g->getNumInternalChains(), 6);
}

TEST_F (ModulatorSynthChainFactoryTest, CreatesNothingOutsideTheTableOrOnceTheOwnerIsGone)
{
    EXPECT_EQ (factory.createProcessor (13, "x"), nullptr);
    EXPECT_EQ (factory.createProcessor (-1, "x"), nullptr);
    EXPECT_EQ (ModulatorSynthChainFactoryType (8, nullptr).createProcessor (1, "x"), nullptr);

    owner.reset();

    for (int i = 0; i < factory.getTypeNames().size(); ++i)
        EXPECT_EQ (factory.createProcessor (i, "x"), nullptr) << i;

    EXPECT_EQ (factory.getTypeNames().size(), 13);
}

TEST_F (ModulatorSynthChainFactoryTest, PopupListsDisplayNamesAlphabeticallyWithItemIdsInTableOrder)
{
    juce::PopupMenu m;
    EXPECT_EQ (factory.fillPopupMenu (m, 1), 14);

    juce::StringArray names;

    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        const auto& item = it.getItem();
        names.add (item.text);
        EXPECT_EQ (factory.getTypeNames()[item.itemID - 1].name, item.text);
    }

    ASSERT_EQ (names.size(), 13);
    EXPECT_EQ (names[0], "Audio Loop Player");
    EXPECT_EQ (names[1], "Container");
    EXPECT_EQ (names[12], "Wavetable Synthesiser");
}
