#include "core/modulation/ModulationTestModules.h"
#include "core/modulation/ModulatorFactoryTypes.h"
#include "modules/modulators/EnvelopeModulators.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace quor;

namespace
{
    const char* const joinedTypeIds[] = {
        "Constant", "Velocity", "KeyNumber", "Random", "GlobalVoiceStartModulator",
        "GlobalStaticTimeVariantModulator", "ArrayModulator", "ScriptVoiceStartModulator", "EventDataModulator",
        "LFO", "MidiController", "PitchWheel", "MacroModulator", "GlobalTimeVariantModulator",
        "ScriptTimeVariantModulator", "Hardcoded Timevariant Modulator",
        "SimpleEnvelope", "AHDSR", "TableEnvelope", "ScriptEnvelopeModulator", "MPEModulator",
        "DravixVoiceKiller", "GlobalEnvelopeModulator", "EventDataEnvelope"
    };

    struct ModulatorFactoryTest : public ::testing::Test
    {
        ~ModulatorFactoryTest() override
        {
            chain.reset();
            owner.reset();
            EXPECT_TRUE (quor::test::pumpMessagesUntil ([this]
            {
                return std::all_of (added.begin(), added.end(), [] (auto& r) { return r.get() == nullptr; });
            }));
        }

        /** Adds the module to the chain and watches it until the controller deletes it. */
        void addToChain (Processor* p)
        {
            added.push_back (p);
            chain->getHandler()->add (p, nullptr);
        }

        std::vector<juce::WeakReference<Processor>> added;

        /** The item names of each sub-menu of a filled popup, by sub-menu name. */
        static std::map<juce::String, juce::StringArray> subMenus (FactoryType& f)
        {
            juce::PopupMenu m;
            f.fillPopupMenu (m);
            std::map<juce::String, juce::StringArray> result;

            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            {
                auto& names = result[it.getItem().text];

                if (auto* sub = it.getItem().subMenu.get())
                    for (juce::PopupMenu::MenuItemIterator subIt (*sub); subIt.next();)
                        names.add (subIt.getItem().text);
            }

            return result;
        }

        quor::test::ModuleTestController mc;
        std::unique_ptr<quor::test::ChainOwner> owner = std::make_unique<quor::test::ChainOwner> (&mc, 8);
        std::unique_ptr<ModulatorChain> chain = std::make_unique<ModulatorChain> (&mc, "Gain", 8, Modulation::GainMode, owner.get());
    };
}

TEST_F (ModulatorFactoryTest, JoinedTableCreatesEveryTypeAtItsIndex)
{
    auto* f = chain->getFactoryType();
    ASSERT_NE (dynamic_cast<ModulatorChainFactoryType*> (f), nullptr);
    ASSERT_EQ (f->getNumProcessors(), 24);

    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ (f->getProcessorTypeIndex (joinedTypeIds[i]), i) << joinedTypeIds[i];

        std::unique_ptr<Processor> p (f->createProcessor (i, "M" + juce::String (i)));
        ASSERT_NE (p, nullptr) << joinedTypeIds[i];
        EXPECT_EQ (p->getType().toString(), joinedTypeIds[i]);
        EXPECT_EQ (p->getId(), "M" + juce::String (i));

        const auto isVoiceStart = dynamic_cast<VoiceStartModulator*> (p.get()) != nullptr;
        const auto isTimeVariant = dynamic_cast<TimeVariantModulator*> (p.get()) != nullptr;
        const auto isEnvelope = dynamic_cast<EnvelopeModulator*> (p.get()) != nullptr;
        EXPECT_EQ (isVoiceStart, i < 9) << joinedTypeIds[i];
        EXPECT_EQ (isTimeVariant, i >= 9 && i < 16) << joinedTypeIds[i];
        EXPECT_EQ (isEnvelope, i >= 16) << joinedTypeIds[i];
        EXPECT_EQ (p->getNumVoices(), isTimeVariant ? 1 : 8);
    }

    EXPECT_EQ (f->createProcessor (24, "x"), nullptr);
    EXPECT_EQ (f->createProcessor (-1, "x"), nullptr);
    EXPECT_EQ (f->getProcessorTypeIndex ("HardcodedTimeVariantModulator"), -1);
}

TEST_F (ModulatorFactoryTest, FactoriesCreateNothingWithoutOwner)
{
    owner.reset();
    EXPECT_EQ (chain->getFactoryType()->createProcessor (0, "x"), nullptr);
    EXPECT_EQ (VoiceStartModulatorFactoryType (8, Modulation::GainMode, nullptr).createProcessor (0, "x"), nullptr);
}

TEST_F (ModulatorFactoryTest, ModulatorsGetTheChainModeExceptTheVoiceKiller)
{
    ModulatorChainFactoryType f (8, Modulation::PitchMode, owner.get());

    std::unique_ptr<Processor> killer (f.createProcessor (f.getProcessorTypeIndex ("DravixVoiceKiller"), "k"));
    std::unique_ptr<Processor> lfo (f.createProcessor (f.getProcessorTypeIndex ("LFO"), "l"));

    EXPECT_EQ (dynamic_cast<Modulation*> (killer.get())->getMode(), Modulation::GainMode);
    EXPECT_EQ (dynamic_cast<Modulation*> (lfo.get())->getMode(), Modulation::PitchMode);
}

TEST_F (ModulatorFactoryTest, ConstructorsBuildTheirInternalChains)
{
    struct Case { const char* type; juce::StringArray chains; bool voiceStartChains; };

    const Case cases[] = {
        { "SimpleEnvelope", { "Attack Time Modulation" }, true },
        { "AHDSR", { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" }, true },
        { "TableEnvelope", { "AttackTime Modulation", "ReleaseTime Modulation" }, true },
        { "LFO", { "LFO Intensity Mod", "LFO Frequency Mod" }, false },
        { "MPEModulator", {}, false },
        { "Velocity", {}, false },
    };

    auto* f = chain->getFactoryType();

    for (const auto& c : cases)
    {
        std::unique_ptr<Processor> p (f->createProcessor (f->getProcessorTypeIndex (c.type), "m"));
        ASSERT_EQ (p->getNumInternalChains(), c.chains.size()) << c.type;

        for (int i = 0; i < c.chains.size(); ++i)
        {
            auto* internal = dynamic_cast<ModulatorChain*> (p->getChildProcessor (i));
            ASSERT_NE (internal, nullptr);
            EXPECT_EQ (internal->getId(), c.chains[i]) << c.type;
            EXPECT_EQ (internal->getMode(), Modulation::GainMode);
            EXPECT_EQ (internal->getParentProcessor(), p.get());
            EXPECT_EQ (internal->getNumVoices(), p->getNumVoices());
            EXPECT_EQ (internal->getFactoryType()->getNumProcessors(), c.voiceStartChains ? 9 : 23) << c.type;
            EXPECT_EQ (internal->getFactoryType()->allowType ("LFO"), ! c.voiceStartChains) << c.type;
        }
    }
}

TEST_F (ModulatorFactoryTest, NewLfoExcludesGlobalEnvelopesUntilAddedToAnOrdinaryChain)
{
    auto* lfo = chain->getFactoryType()->createProcessor (9, "LFO");
    auto* intensity = dynamic_cast<ModulatorChain*> (lfo->getChildProcessor (LfoModulator::IntensityChain));

    EXPECT_EQ (intensity->getFactoryType()->getAllowedTypes().size(), 23);
    EXPECT_FALSE (subMenus (*intensity->getFactoryType())["Envelopes"].contains ("Global Envelope Modulator"));

    addToChain (lfo);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (dynamic_cast<ModulatorChain*> (lfo->getChildProcessor (i))->getFactoryType()->getNumProcessors(), 24);
}

TEST_F (ModulatorFactoryTest, NoMidiInputConstrainerLeavesTheTimeVariantTypes)
{
    NoMidiInputConstrainer constrainer;
    chain->getFactoryType()->setConstrainer (&constrainer, false);

    EXPECT_EQ (chain->getFactoryType()->getNumProcessors(), 7);
    EXPECT_EQ (constrainer.excludedTypes.size(), 3 + 8 + 9);
    EXPECT_EQ (constrainer.getDescription(), "No voice modulators");

    auto menus = subMenus (*chain->getFactoryType());
    EXPECT_EQ (menus["VoiceStart"].size(), 0);
    EXPECT_EQ (menus["TimeVariant"].size(), 7);
    EXPECT_EQ (menus["Envelopes"].size(), 0);

    // Modulators added to the chain pass it on to their own chains.
    auto* lfo = chain->getFactoryType()->createProcessor (chain->getFactoryType()->getProcessorTypeIndex ("LFO"), "LFO");
    addToChain (lfo);
    EXPECT_EQ (dynamic_cast<ModulatorChain*> (lfo->getChildProcessor (1))->getFactoryType()->getNumProcessors(), 7);

    chain.reset();
}

TEST_F (ModulatorFactoryTest, PopupItemIdsArePositionsInTheAllowedList)
{
    auto* f = chain->getFactoryType();
    juce::PopupMenu m;
    EXPECT_EQ (f->fillPopupMenu (m, 10), 34);

    const auto allowed = f->getAllowedTypes();

    for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
    {
        if (it.getItem().subMenu == nullptr)
        {
            EXPECT_EQ (allowed[it.getItem().itemID - 10].name, it.getItem().text);
        }
    }
}

TEST_F (ModulatorFactoryTest, TablesShowTheirXAxisTexts)
{
    struct Case { const char* type; float x; juce::String text; };

    const Case cases[] = {
        { "PitchWheel", 0.5f, "0" }, { "PitchWheel", 0.0f, "-8192" }, { "PitchWheel", 1.0f, "8192" },
        { "KeyNumber", 60.0f / 127.0f, "C3" }, { "KeyNumber", 1.0f, "G8" }, { "KeyNumber", 0.0f, "C-2" },
        { "KeyNumber", 1.1f, "" },
        { "Velocity", 0.5f, "64" }, { "Velocity", 1.0f, "127" },
        { "LFO", 0.5f, "64" }, { "MidiController", 0.5f, "64" }, { "MPEModulator", 0.5f, "64" },
    };

    auto* f = chain->getFactoryType();

    for (const auto& c : cases)
    {
        std::unique_ptr<Processor> p (f->createProcessor (f->getProcessorTypeIndex (c.type), "m"));
        auto* holder = dynamic_cast<LookupTableProcessor*> (p.get());
        ASSERT_NE (holder, nullptr) << c.type;
        EXPECT_EQ (holder->getTable (0)->getXValueText (c.x), c.text) << c.type << " at " << c.x;
    }
}

TEST_F (ModulatorFactoryTest, NoGlobalEnvelopeConstrainerExcludesOnlyGlobalEnvelopes)
{
    NoGlobalEnvelopeConstrainer c;

    for (auto id : joinedTypeIds)
        EXPECT_EQ (c.allowType (id), juce::String (id) != "GlobalEnvelopeModulator") << id;
}
