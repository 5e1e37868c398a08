#include "core/midi/MidiProcessorChain.h"
#include "core/midi/MidiProcessorFactoryType.h"
#include "core/module_model/TestModules.h"
#include "modules/midi_processors/ChokeGroupProcessor.h"
#include "modules/midi_processors/HardcodedScripts.h"
#include "modules/midi_processors/MidiPlayer.h"
#include "modules/midi_processors/Transposer.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quor;
using namespace quor::test;

namespace
{

struct FactoryFixture
{
    ~FactoryFixture()
    {
        chain.getHandler()->clear();
    }

    ModuleTestController mc;
    TestSynth synth { &mc, "Sampler", 0 };
    MidiProcessorChain chain { &mc, "Midi Processor" };
    MidiProcessorFactoryType factory { &synth };
};

struct RejectAll : public FactoryType::Constrainer
{
    bool allowType (const juce::Identifier&) override   { return false; }
    juce::String getDescription() const override       { return "nothing"; }
};

std::vector<std::string> itemTexts (const juce::PopupMenu& m)
{
    std::vector<std::string> texts;

    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        texts.push_back (std::to_string (it.getItem().itemID) + " " + it.getItem().text.toStdString());

    return texts;
}

template <class T> bool is (Processor* p)     { return dynamic_cast<T*> (p) != nullptr; }

} // namespace

TEST (MidiProcessorFactoryType, CreatesTheTwelveTypesInTableOrderForTheOwningSynth)
{
    struct Row
    {
        const char* type;
        const char* name;
        bool (*isExpectedClass) (Processor*);
    };

    const Row rows[] = {
        { "ScriptProcessor",     "Script Processor",          is<JavascriptMidiProcessor> },
        { "Transposer",          "Transposer",                is<Transposer> },
        { "MidiPlayer",          "MIDI Player",               is<MidiPlayer> },
        { "ChokeGroupProcessor", "Choke Group Processor",     is<ChokeGroupProcessor> },
        { "LegatoWithRetrigger", "Legato with Retrigger",     is<LegatoProcessor> },
        { "CCSwapper",           "CC Swapper",                is<CCSwapper> },
        { "ReleaseTrigger",      "Release Trigger",           is<ReleaseTriggerScriptProcessor> },
        { "CC2Note",             "MIDI CC to Note Generator", is<CCToNoteProcessor> },
        { "ChannelFilter",       "MIDI Channel Filter",       is<ChannelFilterScriptProcessor> },
        { "ChannelSetter",       "MIDI Channel Setter",       is<ChannelSetterScriptProcessor> },
        { "MidiMuter",           "MidiMuter",                 is<MuteAllScriptProcessor> },
        { "Arpeggiator",         "Arpeggiator",               is<Arpeggiator> },
    };

    FactoryFixture f;
    const auto& table = f.factory.getTypeNames();

    ASSERT_EQ (table.size(), (int) std::size (rows));
    EXPECT_EQ (f.factory.getNumProcessors(), 12);

    for (int i = 0; i < table.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.type);

        EXPECT_EQ (table[i].type, juce::Identifier (row.type));
        EXPECT_EQ (table[i].name, row.name);
        EXPECT_EQ (table[i].index, -1);
        EXPECT_TRUE (f.factory.allowType (row.type));
        EXPECT_EQ (f.factory.getProcessorTypeIndex (row.type), i);

        auto* p = f.factory.createProcessor (i, "x");
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (row.isExpectedClass (p));
        EXPECT_EQ (p->getType(), juce::Identifier (row.type));
        EXPECT_EQ (p->getName(), row.name);
        EXPECT_EQ (p->getId(), "x");
        EXPECT_EQ (p->getNumChildProcessors(), 0);

        auto* midi = dynamic_cast<MidiProcessor*> (p);
        ASSERT_NE (midi, nullptr);
        EXPECT_EQ (midi->getOwnerSynth(), &f.synth);

        // Every type goes into a MIDI processor chain, in the order of the table.
        f.chain.getHandler()->add (p, nullptr);
        EXPECT_EQ (f.chain.getChildProcessor (i), p);
    }

    EXPECT_FALSE (f.factory.allowType ("MidiProcessorChain"));
    EXPECT_EQ (f.factory.createProcessor (12, "x"), nullptr);
    EXPECT_EQ (f.factory.createProcessor (-1, "x"), nullptr);
}

TEST (MidiProcessorFactoryType, TheChainTakesTheFactoryMadeForItsSynth)
{
    FactoryFixture f;
    auto* factory = new MidiProcessorFactoryType (&f.synth);
    f.chain.setFactoryType (factory);
    EXPECT_EQ (f.chain.getFactoryType(), factory);

    std::unique_ptr<Processor> script (f.chain.getFactoryType()->createProcessor (0, "Interface"));
    auto* js = dynamic_cast<JavascriptMidiProcessor*> (script.get());
    ASSERT_NE (js, nullptr);
    EXPECT_EQ (js->getOwnerSynth(), &f.synth);
    EXPECT_EQ (js->getId(), "Interface");
}

TEST (MidiProcessorFactoryType, WithoutALiveOwnerCreatesNothingAndWithoutASynthOwnerNoOwnerSynth)
{
    ModuleTestController mc;
    auto owner = std::make_unique<TestSynth> (&mc, "Sampler", 0);
    MidiProcessorFactoryType orphaned { owner.get() };
    owner.reset();

    EXPECT_EQ (orphaned.createProcessor (1, "x"), nullptr);
    EXPECT_EQ (orphaned.createProcessor (4, "x"), nullptr);

    TestModule notASynth { &mc, "Module" };
    MidiProcessorFactoryType factory { &notASynth };

    for (int index : { 1, 11 })
    {
        std::unique_ptr<Processor> p (factory.createProcessor (index, "x"));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (dynamic_cast<MidiProcessor*> (p.get())->getOwnerSynth(), nullptr);
    }
}

TEST (MidiProcessorFactoryType, PopupMenuListsFourTypesAndTheHardcodedScriptsEvenWhenAllAreRejected)
{
    struct Case
    {
        bool rejectAll;
        std::vector<std::string> topItems;
    };

    const std::vector<std::string> hardcoded = {
        "21 Arpeggiator", "15 CC Swapper", "14 Legato with Retrigger", "17 MIDI CC to Note Generator",
        "18 MIDI Channel Filter", "19 MIDI Channel Setter", "20 MidiMuter", "16 Release Trigger" };

    const Case cases[] = {
        { false, { "10 Script Processor", "11 Transposer", "12 MIDI Player", "13 Choke Group Processor", "0 Hardcoded Scripts" } },
        { true,  { "10 ", "11 ", "12 ", "13 ", "0 Hardcoded Scripts" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rejectAll ? "all rejected" : "no constrainer");

        FactoryFixture f;

        if (c.rejectAll)
        {
            f.factory.setConstrainer (new RejectAll());
            EXPECT_EQ (f.factory.getNumProcessors(), 0);
            EXPECT_FALSE (f.factory.allowType ("Arpeggiator"));
        }

        juce::PopupMenu menu;
        EXPECT_EQ (f.factory.fillPopupMenu (menu, 10), 22);
        EXPECT_EQ (itemTexts (menu), c.topItems);

        juce::PopupMenu::MenuItemIterator it (menu);

        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE (it.next());

        ASSERT_NE (it.getItem().subMenu, nullptr);
        EXPECT_EQ (itemTexts (*it.getItem().subMenu), hardcoded);
    }
}
