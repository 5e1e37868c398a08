#pragma once

#include "ui/widgets/WidgetColourIds.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor::testing
{

/** Paints into a transparent ARGB image with JUCE's software renderer. */
inline juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image;
}

/** Compares ARGB channels with a tolerance for premultiplication round trips. */
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
{
    const juce::Colour e (expected);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), e.getAlpha()) && near (actual.getRed(), e.getRed())
        && near (actual.getGreen(), e.getGreen()) && near (actual.getBlue(), e.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (true)
                                         << ", expected " << e.toDisplayString (true);
}

/** Gives a component the widget colours the framework's widgets set on themselves. */
inline void setWidgetDefaults (juce::Component& c)
{
    c.setColour (WidgetColourIds::backgroundColourId, juce::Colours::transparentBlack);
    c.setColour (WidgetColourIds::gradientTopColourId, juce::Colour (0x66333333));
    c.setColour (WidgetColourIds::gradientBottomColourId, juce::Colour (0xFB111111));
    c.setColour (WidgetColourIds::outlineColourId, juce::Colour (0x4CFFFFFF));
    c.setColour (WidgetColourIds::textColourId, juce::Colours::white);
}

} // namespace quor::testing
