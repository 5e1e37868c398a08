#include "LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/PathFactory.h"
#include "ui/look_and_feel/QuorShapeButton.h"

namespace quor
{
namespace
{

using testing::colourNear;
using testing::render;

TEST (ChainBarPathFactory, ListsAllIdsInOrderAndNormalisesRequests)
{
    ChainBarPathFactory f;
    EXPECT_TRUE (f.createPath ("no-such-icon").isEmpty());

    const juce::StringArray expected { "midi", "gain", "pitch", "fx", "sample-start", "group-fade", "speaker", "fft",
                                       "stereo", "osc", "cpu", "master-effects", "script", "polyphonic-effects",
                                       "voice-start-modulator", "time-variant-modulator", "envelope" };
    EXPECT_EQ (f.getIds(), expected);

    for (const auto& id : expected)
        EXPECT_FALSE (f.createPath (id).isEmpty()) << id;

    EXPECT_EQ (f.getIds(), expected) << "a second call adds nothing";

    EXPECT_TRUE (f.createPath ("MIDI") == f.createPath ("midi"));
    EXPECT_TRUE (f.createPath ("Master Effects") == f.createPath ("master-effects"));
    EXPECT_TRUE (f.createPath ("pitch") == f.createPath ("osc"));
    EXPECT_FALSE (f.createPath ("gain") == f.createPath ("midi"));
    EXPECT_EQ (f.getId(), "Processor Icons");
}

TEST (PathFactory, ScalesPathsIntoAreasAndLeavesInvalidInputAlone)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const juce::Rectangle<float> unchanged;

    struct Case { juce::Rectangle<float> pathBounds, area, expected; bool infinitePath; };

    const Case cases[] = {
        { { 0, 0, 10, 20 }, { 0, 0, 40, 40 }, { 10, 0, 20, 40 }, false },
        { { 5, 5, 10, 10 }, { 100, 0, 20, 40 }, { 100, 10, 20, 20 }, false },
        { { 0, 0, 10, 20 }, { 0, 0, 0, 40 }, unchanged, false },
        { { 0, 0, 10, 20 }, { inf, 0, 40, 40 }, unchanged, false },
        { { 0, 0, 10, 20 }, { 0, 0, 40, 40 }, unchanged, true },
        { { 0, 0, 10, 0 }, { 0, 0, 40, 40 }, unchanged, false },
    };

    for (const auto& c : cases)
    {
        juce::Path p;
        p.startNewSubPath (c.pathBounds.getTopLeft());
        p.lineTo (c.pathBounds.getBottomRight());

        if (c.infinitePath)
            p.lineTo (inf, 1.0f);

        const auto before = p;
        PathFactory::scalePath (p, c.area);

        if (c.expected.isEmpty())
            EXPECT_TRUE (p == before) << c.area.toString();
        else
            EXPECT_EQ (p.getBounds(), c.expected) << c.area.toString();
    }
}

/** "square" fills its bounds; "corners" leaves the middle of its bounds empty. */
struct SquareFactory : PathFactory
{
    juce::Path createPath (const juce::String& id) const override
    {
        juce::Path p;

        if (matches (id, "square"))
            p.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);

        if (matches (id, "corners"))
        {
            p.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
            p.addRectangle (3.0f, 3.0f, 1.0f, 1.0f);
        }

        return p;
    }
};

juce::Colour centrePixel (QuorShapeButton& b, bool over, bool down)
{
    return render (40, 40, [&] (juce::Graphics& g) { b.paintButton (g, over, down); }).getPixelAt (20, 20);
}

struct CountingListener : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override { ++calls; lastState = b->getToggleState(); }
    int calls = 0;
    bool lastState = false;
};

TEST (QuorShapeButton, DrawsEachStateInItsColourScheme)
{
    struct Case { bool on, over, down; juce::uint32 expected; };

    const Case cases[] = {
        { false, false, false, 0x80FFFFFF }, { false, true, false, 0xCCFFFFFF }, { false, false, true, 0xFFFFFFFF },
        { true,  false, false, 0xCC90FFB1 }, { true,  true, false, 0xFF90FFB1 }, { true,  false, true, 0xFF90FFB1 },
    };

    for (const auto& c : cases)
    {
        QuorShapeButton b ("square", nullptr, SquareFactory());
        b.setSize (40, 40);
        b.setToggleStateWithShape (c.on, false);
        EXPECT_TRUE (colourNear (centrePixel (b, c.over, c.down), c.expected)) << c.on << c.over << c.down;
    }
}

TEST (QuorShapeButton, TogglesShapeOnClicksButNotOnOutsideStateChanges)
{
    CountingListener listener;
    QuorShapeButton b ("square", &listener, SquareFactory(), "corners");
    b.setSize (40, 40);

    EXPECT_EQ (centrePixel (b, false, false).getAlpha(), 0) << "off shows the off shape";

    b.setToggleStateWithShape (true, false);
    b.setToggleStateWithShape (true, false);
    b.setToggleStateWithShape (true, true);
    EXPECT_EQ (listener.calls, 0);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_TRUE (colourNear (centrePixel (b, false, false), 0xCC90FFB1));

    b.setToggleStateWithShape (false, false);
    b.enableToggleMode();
    b.enableToggleMode();   // still one swap per click

    b.triggerClick();

    for (int i = 0; i < 1000 && listener.calls == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    ASSERT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.lastState);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_TRUE (colourNear (centrePixel (b, false, false), 0xCC90FFB1)) << "on shape in the on colours";
}

} // namespace
} // namespace quor
