#include "core/controller/MainController.h"
#include "core/globals/GlobalTypefaces.h"
#include "dsp_graph/core/OpaqueNode.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "ui/widgets/RLottieManager.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using quor::MainController;

    struct ControllerWithFont : public ::testing::Test
    {
        ControllerWithFont()
        {
            juce::Typeface::Ptr lato (quor::GlobalTypefaces::getSharedTypeface (quor::GlobalTypefaces::Face::regular));
            mc.getCustomTypefaces().add (MainController::CustomTypeface (lato, "Avenir Next"));
        }

        quor::test::TestController mc;
    };

    struct RecordingTempoListener : public quor::TempoListener
    {
        void tempoChanged (double newTempo) override                    { calls.add ("tempo " + juce::String (newTempo)); }
        void onSignatureChange (int num, int denom) override            { calls.add ("signature " + juce::String (num) + "/" + juce::String (denom)); }
        void onTransportChange (bool isPlaying, double ppq) override    { calls.add (juce::String (isPlaying ? "playing " : "stopped ") + juce::String (ppq)); }

        juce::StringArray calls;
    };
}

TEST_F (ControllerWithFont, FontsComeFromTheGlobalFontEmbeddedTypefacesOrTheirName)
{
    const auto embeddedName = mc.getCustomTypefaces()[0].typeface->getName();

    struct Case { const char* name; float size; float height; const char* typefaceName; bool bold; bool italic; };

    const Case cases[] = {
        { "Default",                 20.0f, 13.0f, nullptr,  false, false },  // the global font keeps its height
        { "Avenir Next",             16.0f, 16.0f, "",       false, false },
        { "Avenir Next Bold",        16.0f, 16.0f, "",       true,  false },
        { "Avenir Next Bold Italic", 16.0f, 16.0f, "",       true,  true  },
        { "Unknown Italic",          11.0f, 11.0f, "Unknown", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = mc.getFontFromString (c.name, c.size);

        EXPECT_FLOAT_EQ (f.getHeight(), c.height);
        EXPECT_EQ (f.isBold(), c.bold);
        EXPECT_EQ (f.isItalic(), c.italic);

        if (c.typefaceName != nullptr)
            EXPECT_EQ (f.getTypefaceName(), juce::String (c.typefaceName).isEmpty() ? embeddedName : juce::String (c.typefaceName));
    }

    EXPECT_EQ (MainController::findCustomTypeface (mc.getCustomTypefaces(), "Avenir Next"), mc.getCustomTypefaces()[0].typeface);
    EXPECT_EQ (MainController::findCustomTypeface (mc.getCustomTypefaces(), "Avenir"), nullptr);
}

TEST_F (ControllerWithFont, EmbeddedFontWidthsAddKerningAndIgnoreCharactersOutsideTheTable)
{
    const auto& entry = mc.getCustomTypefaces().getReference (0);
    const auto a = entry.widths[(int) 'A'];
    ASSERT_GT (a, 0.0f);
    EXPECT_EQ (entry.widths[31], 0.0f);
    EXPECT_EQ (entry.widths[127], 0.0f);

    constexpr float k = 0.25f, s = 10.0f;

    struct Case { juce::String text; const char* font; float expected; };

    const Case cases[] = {
        { "A\tA",                                                "Avenir Next", (2 * a + 3 * k) * s },
        // U+0141 shares its low byte with "A" but lies outside the table.
        { juce::String (juce::CharPointer_UTF8 ("A\xc5\x81")),   "Avenir Next", (a + 2 * k) * s },
        { "AA",                                                   "Nothing",     (2 * k) * s },   // the default entry
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (mc.getStringWidthFromEmbeddedFont (c.text, c.font, s, k), c.expected) << c.text;
}

TEST (MainControllerServices, TempoListenersRegisterOnceAndHearTheCurrentStateEachTime)
{
    quor::test::TestController mc;
    RecordingTempoListener l;

    mc.addTempoListener (&l);
    mc.addTempoListener (&l);

    const juce::String tempo = "tempo " + juce::String (mc.getBpm());
    EXPECT_EQ (mc.getBpm(), 120.0);
    const juce::String signature ("signature 4/4"), transport ("stopped 0");
    juce::StringArray expected;

    for (int i = 0; i < 2; ++i)
        expected.addArray (juce::StringArray { tempo, signature, transport });

    EXPECT_EQ (l.calls, expected);

    auto gone = std::make_unique<RecordingTempoListener>();
    mc.addTempoListener (gone.get());
    gone.reset();

    mc.removeTempoListener (nullptr);       // drops only the dead entry
    EXPECT_TRUE (mc.isTempoListenerRegistered (&l));

    mc.removeTempoListener (&l);
    EXPECT_FALSE (mc.isTempoListenerRegistered (&l));
}

TEST (MainControllerServices, ScriptLookAndFeelReplacesTheMainLookAndFeelUntilRemoved)
{
    quor::test::TestController mc;
    auto* global = &mc.getGlobalLookAndFeel();

    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (&mc.getGlobalLookAndFeel(), global);     // nothing to remove

    struct ScriptLaf : public juce::ReferenceCountedObject {};
    juce::ReferenceCountedObjectPtr<ScriptLaf> scriptLaf (new ScriptLaf());
    mc.setCurrentScriptLookAndFeel (scriptLaf.get());
    EXPECT_EQ (mc.getCurrentScriptLookAndFeel(), scriptLaf.get());
    EXPECT_NE (dynamic_cast<quor::ScriptingObjects::ScriptedLookAndFeel::Laf*> (&mc.getGlobalLookAndFeel()), nullptr);

    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (mc.getCurrentScriptLookAndFeel(), nullptr);
    EXPECT_EQ (dynamic_cast<quor::ScriptingObjects::ScriptedLookAndFeel::Laf*> (&mc.getGlobalLookAndFeel()), nullptr);
}

TEST (MainControllerServices, LottieManagerIsMadeOnceAndInitialised)
{
    quor::test::TestController mc;
    auto first = mc.getRLottieManager();

    ASSERT_NE (first.get(), nullptr);
    EXPECT_TRUE (first->getInitResult().wasOk());
    EXPECT_EQ (mc.getRLottieManager().get(), first.get());
}

TEST (MainControllerServices, NodesConnectToEveryNeuralNetwork)
{
    quor::test::TestController mc;
    mc.getNeuralNetworks().getOrCreate ("a");
    mc.getNeuralNetworks().getOrCreate ("b");

    struct Log { juce::StringArray calls; } log;

    dravix::OpaqueNode node;
    node.setRuntimeTargetCallback (&log, [] (void* obj, bool add, const quor::runtime_target::connection& c)
    {
        auto* network = static_cast<quor::NeuralNetwork*> (c.source);
        static_cast<Log*> (obj)->calls.add ((add ? "+" : "-") + network->getId().toString());
    });

    mc.connectNodeToRuntimeTargets (node, true);
    mc.connectNodeToRuntimeTargets (node, false);

    EXPECT_EQ (log.calls, juce::StringArray ({ "+a", "+b", "-a", "-b" }));
}
