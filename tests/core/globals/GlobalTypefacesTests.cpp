#include "core/globals/SharedGlobals.h"
#include "SharedIdsOtherUnit.h"

#include <gtest/gtest.h>

namespace
{
using namespace quor::GlobalTypefaces;

struct FaceCase
{
    const juce::Typeface::Ptr& typeface;
    const char* family;
    const char* style;
};

const FaceCase faces[] = {
    { boldTypeface,     "Lato",            "Bold" },
    { regularTypeface,  "Lato",            "Regular" },
    { monoTypeface,     "Source Code Pro", "Regular" },
    { monoBoldTypeface, "Source Code Pro", "Bold" }
};

/** "Threshold" drawn in white at 14 px into a transparent image, with the box the font gives it. */
struct DrawnLabel
{
    explicit DrawnLabel (const juce::Font& font)
        : image (juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType())
    {
        const float x = 20.0f, baseline = 26.0f;

        {
            juce::Graphics g (image);
            g.setFont (font);
            g.setColour (juce::Colours::white);
            g.drawSingleLineText ("Threshold", (int) x, (int) baseline);
        }

        // One pixel of slack for anti-aliasing at every edge.
        box = juce::Rectangle<float> (x, baseline - font.getAscent(), font.getStringWidthFloat ("Threshold"),
                                      font.getAscent() + font.getDescent())
                  .expanded (1.0f).getSmallestIntegerContainer();
    }

    int countLitPixels (bool inside) const
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (box.contains (x, y) == inside && image.getPixelAt (x, y).getAlpha() > 0)
                    ++count;

        return count;
    }

    juce::Image image;
    juce::Rectangle<int> box;
};

TEST (GlobalTypefaces, FontsReportTheFamilyAndStyleOfTheirFileAt14Pixels)
{
    for (const auto& c : faces)
    {
        const juce::Font font (c.typeface);
        SCOPED_TRACE (juce::String (c.family) + " " + c.style);

        EXPECT_EQ (font.getTypefaceName(), c.family);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_EQ (font.getTypefacePtr(), c.typeface);
    }
}

TEST (GlobalTypefaces, EveryUnitSharesOneSetOfFourTypefaces)
{
    const auto other = otherUnit::getTypefaces();
    ASSERT_EQ (other.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (faces[i].typeface.get(), other[i]);

        for (int j = 0; j < i; ++j)
            EXPECT_NE (faces[i].typeface.get(), faces[j].typeface.get());
    }
}

TEST (GlobalTypefaces, MeasureLikeTheirFonts)
{
    const auto width = [] (const juce::Typeface::Ptr& t, const char* text)
    {
        return juce::Font (t).getStringWidthFloat (text);
    };

    // Source Code Pro gives every glyph the same advance in both weights; Lato does not.
    EXPECT_FLOAT_EQ (width (monoTypeface, "iiii"), width (monoTypeface, "MMMM"));
    EXPECT_FLOAT_EQ (width (monoBoldTypeface, "Threshold"), width (monoTypeface, "Threshold"));
    EXPECT_LT (width (regularTypeface, "iiii"), 0.5f * width (regularTypeface, "MMMM"));
    EXPECT_GT (width (boldTypeface, "Threshold"), width (regularTypeface, "Threshold"));
}

TEST (GlobalTypefaces, DrawInsideTheTextBoxOnlyWithHeavierInkInBold)
{
    int ink[4] = {};

    for (int i = 0; i < 4; ++i)
    {
        const DrawnLabel label { juce::Font (faces[i].typeface) };
        SCOPED_TRACE (juce::String (faces[i].family) + " " + faces[i].style);

        ink[i] = label.countLitPixels (true);
        EXPECT_GT (ink[i], 100);
        EXPECT_EQ (label.countLitPixels (false), 0);
    }

    EXPECT_GT (ink[0], ink[1]);     // Lato Bold over Lato Regular
    EXPECT_GT (ink[3], ink[2]);     // Source Code Pro Bold over Regular
}
} // namespace
