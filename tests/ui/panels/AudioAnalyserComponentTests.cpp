#include "core/module_model/TestModules.h"
#include "modules/effects/UtilityEffects.h"
#include "ui/panels/AudioAnalyserComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using quor::AnalyserEffect;
using quor::AudioAnalyserComponent;

namespace
{
    struct AnalyserViewTest : public ::testing::Test
    {
        AnalyserViewTest()
        {
            analyser->prepareToPlay (44100.0, 512);
        }

        /** Writes a sine (or silence) into the analyser and delivers one read to the views. */
        void feed (float amplitude, double frequency = 1000.0)
        {
            auto* ring = analyser->getRingBuffer();
            juce::AudioSampleBuffer b (2, ring->getRingBufferSize());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

            analyser->applyEffect (b, 0, b.getNumSamples());
            ring->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
        }

        static juce::Image paintToImage (juce::Component& c, int w = 690, int h = 270)
        {
            juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            c.paint (g);
            return image;
        }

        static bool lit (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y).getAlpha() > 0; }

        static int litInRows (const juce::Image& image, int y0, int y1)
        {
            auto n = 0;

            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    n += lit (image, x, y) ? 1 : 0;

            return n;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        quor::test::ModuleTestController mc;
        std::unique_ptr<AnalyserEffect> analyser = std::make_unique<AnalyserEffect> (&mc, "Analyser");
    };
}

TEST_F (AnalyserViewTest, PanelAnswersAndCreatesTheViewForEachIndex)
{
    AudioAnalyserComponent::Panel panel (&mc);

    EXPECT_EQ (panel.getContentTypeId().toString(), "AudioAnalyser");
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "Analyser");
    EXPECT_TRUE (panel.hasSubIndex());

    juce::StringArray names;
    panel.fillIndexList (names);
    EXPECT_EQ (names, juce::StringArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" }));

    for (int index : { -1, 0, 1, 2, 3 })
    {
        panel.setContent (analyser.get(), index);
        auto* content = panel.getContentComponent();

        EXPECT_EQ (content != nullptr, index >= 0 && index <= 2) << index;
        EXPECT_EQ (dynamic_cast<quor::Goniometer*> (content) != nullptr, index == 0) << index;
        EXPECT_EQ (dynamic_cast<quor::Oscilloscope*> (content) != nullptr, index == 1) << index;
        EXPECT_EQ (dynamic_cast<quor::FFTDisplay*> (content) != nullptr, index == 2) << index;

        if (auto* display = dynamic_cast<quor::RingBufferComponentBase*> (content))
        {
            EXPECT_EQ (display->getRingBuffer(), analyser->getRingBuffer()) << index;

            auto* view = dynamic_cast<AudioAnalyserComponent*> (content);
            EXPECT_EQ (view->getAnalyser(), analyser.get());
            EXPECT_TRUE (view->isTimerRunning());
            EXPECT_EQ (view->getTimerInterval(), 30);
        }
    }

    panel.setContent (analyser.get(), 2);
    EXPECT_EQ (dynamic_cast<quor::FFTDisplay&> (*panel.getContentComponent()).getSampleRate(), 44100.0);
}

TEST_F (AnalyserViewTest, ModuleListHoldsEveryAnalyserDepthFirst)
{
    {
        quor::test::TestRootChain root (&mc, "Root");
        mc.root = &root;

        auto* sub = new quor::test::TestChain (&mc, "Sub");
        root.getHandler()->add (sub, nullptr);
        sub->getHandler()->add (new AnalyserEffect (&mc, "Inner"), nullptr);
        root.getHandler()->add (new AnalyserEffect (&mc, "Outer"), nullptr);

        juce::StringArray ids;
        AudioAnalyserComponent::Panel (&mc).fillModuleList (ids);
        EXPECT_EQ (ids, juce::StringArray ({ "Inner", "Outer" }));

        mc.root = nullptr;
    }

    // The chains hand their modules to the controller's deferred deletion.
    EXPECT_TRUE (quor::test::waitForQueuedDeletions());
}

TEST_F (AnalyserViewTest, ColoursComeFromThePanelOrFallBackToGrey)
{
    AudioAnalyserComponent::Panel panel (&mc);
    panel.setTileColours (juce::Colour (0x00000000), juce::Colour (3192975103u), juce::Colour (1962934271u));
    panel.setContent (analyser.get(), 1);

    auto& inside = dynamic_cast<quor::Oscilloscope&> (*panel.getContentComponent());
    EXPECT_FALSE (inside.isOpaque());
    EXPECT_EQ (inside.getColourFor (12), juce::Colour (0x00000000));
    EXPECT_EQ (inside.getColourFor (13), juce::Colour (3192975103u));
    EXPECT_EQ (inside.getColourFor (14), juce::Colour (1962934271u));
    EXPECT_EQ (inside.getColourFor (15), juce::Colours::transparentBlack);

    panel.setTileColours (juce::Colour (0xff000000), {}, {});
    panel.setContent (analyser.get(), 1);
    EXPECT_TRUE (panel.getContentComponent()->isOpaque());

    quor::Goniometer outside (analyser.get());
    EXPECT_EQ (outside.getColourFor (12), juce::Colours::transparentBlack);
    EXPECT_EQ (outside.getColourFor (13), juce::Colour (0xff555555));
    EXPECT_EQ (outside.getColourFor (14), juce::Colour (0xff555555));
    EXPECT_EQ (outside.getColourFor (3), juce::Colours::transparentBlack);
}

TEST_F (AnalyserViewTest, SpectrumViewDrawsItsGridAtTheDecadeFrequencies)
{
    analyser->setInternalAttribute (0, 4.0f);

    quor::FFTDisplay view (analyser.get());
    view.setComplexDataUIBase (analyser->getRingBuffer());
    view.setSize (690, 270);
    feed (0.0f);

    const auto image = paintToImage (view);

    for (double f : { 100.0, 1000.0, 10000.0 })
    {
        const auto x = (int) std::floor (2.5 + 685.0 * std::log (f / 20.0) / std::log (1000.0));
        EXPECT_TRUE (lit (image, x, 135)) << f;
        EXPECT_FALSE (lit (image, x + 15, 135)) << f;
    }
}

TEST_F (AnalyserViewTest, OscilloscopeOfASpectrumBufferDrawsTheCurveOverItsGrid)
{
    // The product's tile: the oscilloscope view of an analyser whose buffer holds a spectrum.
    analyser->setInternalAttribute (0, 4.0f);

    quor::Oscilloscope view (analyser.get());
    view.setComplexDataUIBase (analyser->getRingBuffer());
    view.setSize (690, 270);
    feed (0.0f);

    const auto silent = paintToImage (view);
    const auto w = 690, h = 270;

    for (int y : { h / 4, h / 2, 3 * h / 4 })
        EXPECT_TRUE (lit (silent, w / 2, y)) << y;

    EXPECT_FALSE (lit (silent, w / 2, h / 8));
    EXPECT_EQ (litInRows (silent, 5, h / 5), 0);

    for (int i = 0; i < 20; ++i)
        feed (1.0f);

    EXPECT_GT (litInRows (paintToImage (view), 5, h / 5), 0);
}

TEST_F (AnalyserViewTest, MonoGoniometerAndNarrowOscilloscopePaintSafely)
{
    analyser->setInternalAttribute (0, 4.0f);
    feed (0.5f);

    quor::Goniometer gonio (analyser.get());
    gonio.setComplexDataUIBase (analyser->getRingBuffer());
    gonio.setSize (270, 270);
    feed (0.5f);

    // Channel 0 feeds both sides: equal sides put every dot on the vertical centre line.
    const auto image = paintToImage (gonio, 270, 270);
    EXPECT_GT (litInRows (image, 0, 270), 0);
    EXPECT_FALSE (lit (image, 60, 30));

    analyser->setInternalAttribute (0, 3.0f);
    quor::Oscilloscope scope (analyser.get());
    scope.setComplexDataUIBase (analyser->getRingBuffer());
    scope.setSize (0, 270);
    feed (0.5f);
    paintToImage (scope, 10, 270);
}
