#include "LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace quor
{
namespace
{

using testing::colourNear;
using testing::render;

TEST (PopupLookAndFeel, FillsOneSeparatorRowNearTheMiddle)
{
    struct Case { int height, expectedRow; };

    for (const auto& c : { Case { 2, 0 }, Case { 3, 0 }, Case { 10, 4 } })
    {
        PopupLookAndFeel laf;
        const auto image = render (40, c.height, [&] (juce::Graphics& g) {
            laf.drawPopupMenuItem (g, { 0, 0, 40, c.height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });

        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ (image.getPixelAt (20, y).getAlpha() > 0, y == c.expectedRow) << c.height << " high, row " << y;
    }
}

TEST (PopupLookAndFeel, SizesMenuItemsAtLeastEighteenHigh)
{
    PopupLookAndFeel laf;
    const juce::String text ("Item");

    struct Case { bool separator; int standardHeight, expectedHeight; };

    for (const auto& c : { Case { false, 12, 18 }, Case { false, 30, 30 }, Case { false, 0, 18 },
                           Case { true, 12, 6 }, Case { true, 0, 10 } })
    {
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize (text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.expectedHeight) << c.standardHeight;

        if (c.separator)
        {
            EXPECT_EQ (w, 50);
        }
        else
        {
            auto font = laf.getPopupMenuFont();
            if (c.standardHeight > 0)
                font.setHeight (juce::jmin (font.getHeight(), (float) c.standardHeight / 1.3f));

            EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat (text)) + 2 * c.expectedHeight);
        }
    }
}

struct TestProperty : juce::PropertyComponent
{
    TestProperty() : juce::PropertyComponent ("p") {}
    void refresh() override {}
};

TEST (PopupLookAndFeel, LaysOutPropertiesAndComboBoxText)
{
    PopupLookAndFeel laf;

    TestProperty property;
    property.setSize (300, 30);
    EXPECT_EQ (laf.getPropertyComponentContentPosition (property), juce::Rectangle<int> (100, 1, 168, 27));

    struct Case { int height; juce::Rectangle<int> expected; };

    for (const auto& c : { Case { 30, { 5, 5, 75, 20 } }, Case { 20, { 5, 5, 75, 10 } }, Case { 16, { 5, 2, 75, 12 } } })
    {
        juce::ComboBox box;
        juce::Label label;
        box.setSize (100, c.height);
        laf.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), c.expected) << c.height;
    }
}

TEST (PopupLookAndFeel, MovesComboBoxPopupsByTheirAlignmentInScreenScale)
{
    struct Case { const char* alignment; int dx, dy; };

    const Case cases[] = {
        { "topRight", 100, -40 },
        { "bottomRight", 100, 0 },
        { "top", 0, -40 },
        { "TopRight", 0, 0 },   // the names are exact
        { "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        PopupLookAndFeel laf;
        juce::Component parent;
        parent.setTransform (juce::AffineTransform::scale (2.0f));
        parent.setBounds (0, 0, 200, 200);

        juce::ComboBox box;
        juce::Label label;
        parent.addAndMakeVisible (box);
        box.setBounds (10, 10, 50, 20);

        if (juce::String (c.alignment).isNotEmpty())
            box.getProperties().set ("popupAlignment", c.alignment);

        const auto screen = box.getScreenBounds();
        const auto area = laf.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea();
        EXPECT_EQ (area, screen.translated (c.dx, c.dy)) << c.alignment;
    }
}

TEST (PopupLookAndFeel, ShowsMenusThroughThePresenterAtTheComponentOrMouse)
{
    juce::Component target;
    target.setBounds (30, 40, 50, 20);

    juce::PopupMenu menu;
    menu.addItem (3, "Three");

    juce::Rectangle<int> shownAt;
    PopupLookAndFeel::setMenuPresenter ([&] (juce::PopupMenu& m, const juce::PopupMenu::Options& o) {
        shownAt = o.getTargetScreenArea();
        EXPECT_EQ (o.getTargetComponent(), &target);
        return m.getNumItems() == 1 ? 3 : 0;
    });

    EXPECT_EQ (PopupLookAndFeel::showAtComponent (menu, &target, true), 3);
    EXPECT_EQ (shownAt, target.getScreenBounds());

    EXPECT_EQ (PopupLookAndFeel::showAtComponent (menu, &target, false), 3);
    EXPECT_TRUE (shownAt.isEmpty());
    EXPECT_EQ (shownAt.getPosition(), juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());

    PopupLookAndFeel::setMenuPresenter ([] (juce::PopupMenu&, const juce::PopupMenu::Options&) { return 0; });
    EXPECT_EQ (PopupLookAndFeel::showAtComponent (menu, &target, true), 0) << "dismissed";

    PopupLookAndFeel::setMenuPresenter ({});
}

TEST (PopupLookAndFeel, FillsTooltipsDarkGrey)
{
    PopupLookAndFeel laf;
    const auto image = render (100, 30, [&] (juce::Graphics& g) { laf.drawTooltip (g, {}, 100, 30); });
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 15), 0xFF444444, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 15), juce::Colour (0xFF444444).overlaidWith (juce::Colour (0xCCFFFFFF)).getARGB()));
}

TEST (PopupLookAndFeel, ComboBoxTakesItsTextColourFromTheWidgetColour)
{
    PopupLookAndFeel laf;
    juce::Component parent;
    testing::setWidgetDefaults (parent);
    parent.setColour (WidgetColourIds::textColourId, juce::Colour (0xFF10E020));

    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.setSize (100, 30);

    const auto image = render (100, 30, [&] (juce::Graphics& g) { laf.drawComboBox (g, 100, 30, false, 0, 0, 0, 0, box); });
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xFF10E020u);
    EXPECT_TRUE (colourNear (image.getPixelAt (86, 12), 0xFF10E020, 3)) << "arrow";
    EXPECT_GT (image.getPixelAt (0, 10).getRed(), image.getPixelAt (5, 10).getRed() + 0x20) << "outline";
}

} // namespace
} // namespace quor
