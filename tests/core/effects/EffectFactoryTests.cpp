#include "core/effects/EffectProcessorChainFactoryType.h"
#include "core/modulation/ModulatorFactoryTypes.h"
#include "core/module_model/TestModules.h"
#include "modules/effects/DelayAndReverbEffects.h"
#include "modules/effects/FilterEffects.h"
#include "modules/effects/HardcodedEffects.h"
#include "modules/effects/SlotFX.h"
#include "modules/effects/UtilityEffects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace
{

enum class Kind { Master, Voice, Mono };

struct ChainCase
{
    const char* id;
    Modulation::Mode mode;
};

constexpr auto G = Modulation::GainMode;
constexpr auto P = Modulation::PanMode;
constexpr int noMatrix = -99;

struct TypeCase
{
    const char* type;
    const char* name;
    Kind kind;
    std::vector<ChainCase> chains;
    int connectionLimit;
};

const std::vector<TypeCase>& typeTable()
{
    static const std::vector<TypeCase> table = {
        { "PolyphonicFilter", "Filter", Kind::Voice,
          { { "Frequency Modulation", G }, { "Gain Modulation", G }, { "Bipolar Freq Modulation", P }, { "Q Modulation", G } }, noMatrix },
        { "HarmonicFilter", "Harmonic Filter", Kind::Voice, { { "X-Fade Modulation", G } }, noMatrix },
        { "HarmonicFilterMono", "Harmonic Filter Monophonic", Kind::Mono, { { "X-Fade Modulation", G } }, noMatrix },
        { "CurveEq", "Parametriq EQ", Kind::Master, {}, -1 },
        { "StereoFX", "Stereo FX", Kind::Voice, { { "Pan Modulation", P } }, noMatrix },
        { "SimpleReverb", "Simple Reverb", Kind::Master, {}, 2 },
        { "SimpleGain", "Simple Gain", Kind::Master,
          { { "Gain Modulation", G }, { "Delay Modulation", G }, { "Width Modulation", G }, { "Pan Modulation", P } }, 2 },
        { "Convolution", "Convolution Reverb", Kind::Master, {}, 2 },
        { "Delay", "Delay", Kind::Master, {}, 2 },
        { "Chorus", "Chorus", Kind::Master, {}, 2 },
        { "PhaseFX", "Phase FX", Kind::Master, { { "Phase Modulation", G } }, 2 },
        { "RouteFX", "Routing Matrix", Kind::Master, {}, 2 },
        { "SendFX", "Send Effect", Kind::Master, { { "Send Modulation", G } }, -1 },
        { "Saturator", "Saturator", Kind::Master, { { "Saturation Modulation", G } }, 2 },
        { "ScriptFX", "Script FX", Kind::Master, {}, 16 },
        { "PolyScriptFX", "Polyphonic Script FX", Kind::Voice, {}, noMatrix },
        { "SlotFX", "Effect Slot", Kind::Master, {}, 2 },
        { "EmptyFX", "Empty", Kind::Master, {}, 2 },
        { "Dynamics", "Dynamics", Kind::Master, {}, 2 },
        { "Analyser", "Analyser", Kind::Master, {}, 2 },
        { "ShapeFX", "Shape FX", Kind::Master, {}, 2 },
        { "PolyshapeFX", "Polyshape FX", Kind::Voice, { { "Drive Modulation", G } }, noMatrix },
        { "Hardcoded Master FX", "HardcodedMasterFX", Kind::Master, {}, 16 },
        { "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX", Kind::Voice, {}, 16 },
        { "MidiMetronome", "MidiMetronome", Kind::Master, {}, 2 },
    };

    return table;
}

struct EffectFactoryTest : public ::testing::Test
{
    /** A new effect of the type from the fixture's factory. */
    std::unique_ptr<Processor> create (const juce::String& type)
    {
        return std::unique_ptr<Processor> (factory.createProcessor (factory.getProcessorTypeIndex (type), type + "1"));
    }

    static ModulatorChain& chainOf (Processor& effect, int index)
    {
        return *dynamic_cast<EffectProcessor&> (effect).getModChains()[index].getChain();
    }

    ModuleTestController mc;
    std::unique_ptr<TestModule> owner = std::make_unique<TestModule> (&mc, "Owner");
    EffectProcessorChainFactoryType factory { 16, owner.get() };
};

} // namespace

//==============================================================================
TEST_F (EffectFactoryTest, CreatesEveryTypeOfTheTableWithItsKindVoicesChainsAndMatrix)
{
    const auto& table = typeTable();
    ASSERT_EQ (factory.getTypeNames().size(), (int) table.size());
    EXPECT_EQ (factory.getNumProcessors(), 25);

    for (int i = 0; i < (int) table.size(); ++i)
    {
        const auto& c = table[(size_t) i];
        const auto& row = factory.getTypeNames().getReference (i);
        EXPECT_EQ (row.type.toString(), c.type);
        EXPECT_EQ (row.name, c.name);
        EXPECT_EQ (row.index, -1);
        EXPECT_EQ (factory.getProcessorTypeIndex (c.type), i);

        std::unique_ptr<Processor> p (factory.createProcessor (i, "E" + juce::String (i)));
        ASSERT_NE (p, nullptr) << c.type;
        EXPECT_EQ (p->getType().toString(), c.type);
        EXPECT_EQ (p->getId(), "E" + juce::String (i));
        EXPECT_EQ (p->getParentProcessor(), nullptr) << c.type;

        EXPECT_EQ (dynamic_cast<MasterEffectProcessor*> (p.get()) != nullptr, c.kind == Kind::Master) << c.type;
        EXPECT_EQ (dynamic_cast<VoiceEffectProcessor*> (p.get()) != nullptr, c.kind == Kind::Voice) << c.type;
        EXPECT_EQ (dynamic_cast<MonophonicEffectProcessor*> (p.get()) != nullptr, c.kind == Kind::Mono) << c.type;
        EXPECT_EQ (p->getNumVoices(), c.kind == Kind::Voice ? 16 : 1) << c.type;

        ASSERT_EQ (p->getNumInternalChains(), (int) c.chains.size()) << c.type;

        for (int k = 0; k < (int) c.chains.size(); ++k)
        {
            auto* chain = dynamic_cast<ModulatorChain*> (p->getChildProcessor (k));
            ASSERT_NE (chain, nullptr) << c.type;
            EXPECT_EQ (chain, &chainOf (*p, k));
            EXPECT_EQ (chain->getId(), c.chains[(size_t) k].id) << c.type;
            EXPECT_EQ (chain->getMode(), c.chains[(size_t) k].mode) << c.type << " " << c.chains[(size_t) k].id;
            EXPECT_EQ (chain->getNumVoices(), p->getNumVoices()) << c.type;
            EXPECT_EQ (chain->getParentProcessor(), p.get()) << c.type;
        }

        auto* routable = dynamic_cast<RoutableProcessor*> (p.get());
        ASSERT_EQ (routable != nullptr, c.connectionLimit != noMatrix) << c.type;

        if (routable != nullptr)
        {
            EXPECT_EQ (routable->getMatrix().getConnectionLimit(), c.connectionLimit) << c.type;
        }
    }
}

TEST_F (EffectFactoryTest, CreatesNothingOutsideTheTableOrOnceTheOwnerIsGone)
{
    EXPECT_EQ (factory.getProcessorTypeIndex ("Hardcoded Master FX"), 22);
    EXPECT_EQ (factory.getProcessorTypeIndex ("HardcodedMasterFX"), -1);

    EXPECT_EQ (factory.createProcessor (25, "x"), nullptr);
    EXPECT_EQ (factory.createProcessor (-1, "x"), nullptr);

    owner.reset();

    for (int i : { 0, 6, 24 })
        EXPECT_EQ (factory.createProcessor (i, "x"), nullptr);

    EXPECT_EQ (factory.getTypeNames().size(), 25);
    EXPECT_EQ (EffectProcessorChainFactoryType (8, nullptr).createProcessor (6, "x"), nullptr);
}

TEST_F (EffectFactoryTest, PopupListsDisplayNamesAlphabeticallyWithItemIdsInTableOrder)
{
    juce::PopupMenu m;
    EXPECT_EQ (factory.fillPopupMenu (m, 1), 26);

    juce::StringArray names;

    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        const auto& item = it.getItem();
        names.add (item.text);
        EXPECT_EQ (factory.getTypeNames()[item.itemID - 1].name, item.text);
    }

    ASSERT_EQ (names.size(), 25);
    EXPECT_EQ (names[0], "Analyser");
    EXPECT_EQ (names[1], "Chorus");
    EXPECT_EQ (names[24], "Stereo FX");
    EXPECT_LT (names.indexOf ("HardcodedMasterFX"), names.indexOf ("Harmonic Filter"));
}

TEST_F (EffectFactoryTest, SaturatorChainOffersOnlyTimeVariantModulators)
{
    auto saturator = create ("Saturator");
    auto* f = chainOf (*saturator, 0).getFactoryType();

    ASSERT_NE (dynamic_cast<TimeVariantModulatorFactoryType*> (f), nullptr);
    EXPECT_EQ (f->getOwner(), saturator.get());

    juce::StringArray offered;
    juce::PopupMenu m;
    f->fillPopupMenu (m);

    for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
        offered.add (it.getItem().text);

    EXPECT_EQ (offered.size(), 7);
    EXPECT_TRUE (offered.contains ("LFO Modulator"));
    EXPECT_FALSE (offered.contains ("Simple Envelope"));
    EXPECT_FALSE (offered.contains ("Velocity Modulator"));
}

TEST_F (EffectFactoryTest, ChainsKeepTheirValueSettingsAfterFinalisation)
{
    struct Case { const char* type; int chain; bool checkConstant; bool includeMono; bool monoDirectly; };

    const Case cases[] = {
        { "StereoFX", 0, true, true, false },
        { "PhaseFX", 0, true, true, true },
        { "Saturator", 0, true, true, false },
        { "PolyshapeFX", 0, true, true, true },
        { "SimpleGain", 2, false, true, true },
        { "PolyphonicFilter", 3, false, true, true },
    };

    for (const auto& c : cases)
    {
        auto effect = create (c.type);
        auto& record = dynamic_cast<EffectProcessor&> (*effect).getModChains()[c.chain];
        EXPECT_EQ (record.checkForConstantBlocks, c.checkConstant) << c.type;
        EXPECT_EQ (record.includeMonophonicValues, c.includeMono) << c.type;
        EXPECT_EQ (record.useMonophonicBufferDirectly, c.monoDirectly) << c.type;
    }
}

TEST_F (EffectFactoryTest, ChainsShowTheirValuesInTheUnitOfTheirParameter)
{
    struct Case
    {
        const char* type;
        int chain;
        std::vector<std::pair<int, float>> attributes;
        float value;
        juce::String text;
    };

    const Case cases[] = {
        { "PolyphonicFilter", 0, { { 1, 20000.0f } }, 1.0f, "20.0 kHz" },
        { "PolyphonicFilter", 0, { { 1, 20000.0f } }, 0.0f, "20.0 Hz" },
        { "PolyphonicFilter", 2, { { 1, 1020.0f } }, 0.5f, "520 Hz" },
        { "PolyphonicFilter", 1, { { 0, 12.0f } }, 0.25f, "-6.0 dB" },
        { "PolyphonicFilter", 1, { { 0, -12.0f } }, 0.5f, "0.0 dB" },
        { "PolyphonicFilter", 3, {}, 0.5f, "50%" },
        { "StereoFX", 0, { { 0, -100.0f } }, 0.5f, "50 L" },
        { "StereoFX", 0, { { 0, 100.0f } }, 0.004f, "C" },
        { "SimpleGain", 0, { { 0, 0.0f } }, 0.5f, "-6.0 dB" },
        { "SimpleGain", 0, { { 0, 6.0f } }, 1.0f, "6.0 dB" },
        { "SimpleGain", 0, { { 0, 0.0f } }, 0.0f, "-100.0 dB" },
        { "SimpleGain", 0, { { 0, -100.0f } }, 1.0f, "-100.0 dB" },
        { "SimpleGain", 1, { { 1, 300.0f } }, 0.5f, "150 ms" },
        { "SimpleGain", 2, { { 2, 200.0f } }, 0.5f, "150%" },
        { "SimpleGain", 2, { { 2, 0.0f } }, 1.0f, "0%" },
        { "SimpleGain", 3, { { 3, 50.0f } }, 1.0f, "50 R" },
        { "PhaseFX", 0, { { 0, 400.0f }, { 1, 1600.0f } }, 0.5f, "1.0 kHz" },
        { "PhaseFX", 0, { { 0, 400.0f }, { 1, 1600.0f } }, 0.0f, "400 Hz" },
        { "PhaseFX", 0, { { 0, 12.0f }, { 1, 1600.0f } }, 0.0f, "12.0 Hz" },
    };

    for (const auto& c : cases)
    {
        auto effect = create (c.type);

        for (const auto& [index, value] : c.attributes)
            effect->setInternalAttribute (index, value);

        const auto text = chainOf (*effect, c.chain).getModulatorHandler().tableValueConverter;
        EXPECT_EQ (text (c.value), c.text) << c.type << " chain " << c.chain << " at " << c.value;
    }

    // A copy that outlives its effect falls back to the default text.
    auto gain = create ("SimpleGain");
    const auto text = chainOf (*gain, 0).getModulatorHandler().tableValueConverter;
    gain.reset();
    EXPECT_EQ (text (0.5f), "50%");
}

TEST_F (EffectFactoryTest, EffectsHoldTheirDataObjects)
{
    struct Case { const char* type; int tables; int sliderPacks; int audioFiles; int displayBuffers; };

    const Case cases[] = {
        { "HarmonicFilter", 0, 3, 0, 0 },
        { "HarmonicFilterMono", 0, 3, 0, 0 },
        { "CurveEq", 0, 0, 0, 1 },
        { "Convolution", 0, 0, 1, 0 },
        { "Analyser", 0, 0, 0, 1 },
        { "ShapeFX", 1, 0, 0, 0 },
        { "PolyshapeFX", 2, 0, 0, 1 },
    };

    using DataType = bral::ExternalData::DataType;

    for (const auto& c : cases)
    {
        auto effect = create (c.type);
        auto* holder = dynamic_cast<bral::ExternalDataHolder*> (effect.get());
        ASSERT_NE (holder, nullptr) << c.type;
        EXPECT_EQ (holder->getNumDataObjects (DataType::Table), c.tables) << c.type;
        EXPECT_EQ (holder->getNumDataObjects (DataType::SliderPack), c.sliderPacks) << c.type;
        EXPECT_EQ (holder->getNumDataObjects (DataType::AudioFile), c.audioFiles) << c.type;
        EXPECT_EQ (holder->getNumDataObjects (DataType::DisplayBuffer), c.displayBuffers) << c.type;
    }

    auto eq = create ("CurveEq");
    auto* eqDisplay = dynamic_cast<CurveEq&> (*eq).getDisplayBuffer (0);
    EXPECT_EQ (eqDisplay->getRequestedClassIndex(), CurveEq::fftDisplayClassIndex);
    EXPECT_EQ (eqDisplay->getGlobalUIUpdater(), mc.getGlobalUIUpdater());

    auto analyser = create ("Analyser");
    auto* analyserDisplay = dynamic_cast<AnalyserEffect&> (*analyser).getDisplayBuffer (0);
    EXPECT_EQ (analyserDisplay->getNumChannels(), 2);
    EXPECT_EQ (analyserDisplay->getRingBufferSize(), 8192);

    auto harmonic = create ("HarmonicFilter");
    auto& filter = dynamic_cast<HarmonicFilter&> (*harmonic);
    EXPECT_EQ (filter.getFilterSliderPack (2), filter.getSliderPack (2));
}

TEST_F (EffectFactoryTest, CompiledNetworkEffectsStartWithoutNetworkOnTheDefaultChannels)
{
    for (const auto* type : { "Hardcoded Master FX", "HardcodedPolyphonicFX" })
    {
        auto effect = create (type);
        auto& wrapper = dynamic_cast<HardcodedSwappableEffect&> (*effect);

        EXPECT_EQ (dynamic_cast<RoutableProcessor&> (*effect).getMatrix().getConnectionLimit(), 16) << type;
        ASSERT_EQ (wrapper.getNumConnectedChannels(), 2) << type;
        EXPECT_EQ (wrapper.getConnectedChannel (0), 0) << type;
        EXPECT_EQ (wrapper.getConnectedChannel (1), 1) << type;
        EXPECT_FALSE (wrapper.channelCountMatches()) << type;
        EXPECT_FALSE (wrapper.refreshConnectedChannels()) << type;
        EXPECT_EQ (wrapper.getStatusText(), "No network") << type;
        EXPECT_EQ (wrapper.isPolyphonicWrapper(), juce::String (type) == "HardcodedPolyphonicFX");
    }
}

//==============================================================================
TEST_F (EffectFactoryTest, SlotAcceptsSixteenMasterTypesAndStaysEmptyForOthers)
{
    auto created = create ("SlotFX");
    auto& slot = dynamic_cast<SlotFX&> (*created);

    const auto list = slot.getModuleList();
    const juce::StringArray expected { "CurveEq", "SimpleReverb", "SimpleGain", "Convolution", "Delay", "Chorus",
                                       "PhaseFX", "SendFX", "Saturator", "ScriptFX", "EmptyFX", "Dynamics",
                                       "Analyser", "ShapeFX", "Hardcoded Master FX", "MidiMetronome" };
    EXPECT_EQ (list, expected);

    auto* empty = slot.getCurrentEffect();
    ASSERT_NE (dynamic_cast<EmptyFX*> (empty), nullptr);
    EXPECT_EQ (empty->getId(), "Empty");

    // Unlisted types, and listed voice effects that a slot cannot run, keep the empty effect.
    for (const auto* type : { "StereoFX", "PolyScriptFX", "HardcodedPolyphonicFX", "NoSuchEffect" })
    {
        EXPECT_FALSE (slot.setEffect (type, true)) << type;
        EXPECT_EQ (slot.getCurrentEffect(), empty) << type;
    }

    SlotFX::Constrainer constrainer;
    EXPECT_EQ (constrainer.getDescription(), "No poly FX");
    EXPECT_FALSE (constrainer.allowType ("HardcodedPolyphonicFX"));
    EXPECT_FALSE (constrainer.allowType ("PolyScriptFX"));
    EXPECT_FALSE (constrainer.allowType ("HarmonicFilterMono"));
    EXPECT_TRUE (constrainer.allowType ("Hardcoded Master FX"));
}

TEST_F (EffectFactoryTest, SlotHoldsALoadedEffectAndLetsTheEmptyOneGo)
{
    auto created = create ("SlotFX");
    auto& slot = dynamic_cast<SlotFX&> (*created);
    juce::WeakReference<Processor> empty (slot.getCurrentEffect());

    ASSERT_TRUE (slot.setEffect ("SimpleGain", true));
    auto* gain = slot.getCurrentEffect();
    EXPECT_EQ (gain->getType().toString(), "SimpleGain");
    EXPECT_EQ (gain->getId(), "SlotFX1_SimpleGain");
    EXPECT_EQ (gain->getParentProcessor(), &slot);

    EXPECT_TRUE (slot.setEffect ("SimpleGain", true));
    EXPECT_EQ (slot.getCurrentEffect(), gain);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return empty.get() == nullptr; }));
}
