#include "ThreadTestHelpers.h"
#include "core/runtime/PooledUIUpdater.h"
#include "ui/complex_data/AnalyserDisplayBases.h"
#include "ui/complex_data/FilterDataObject.h"

#include <gtest/gtest.h>

#include <memory>

using quor::RingBufferComponentBase;
using quor::SimpleRingBuffer;

namespace
{
    template <typename Base>
    struct Display : public juce::Component, public Base
    {
        Display (int w, int h)              { this->setSize (w, h); }
        ~Display() override                 { ++(*deletions); }

        void refresh() override             { ++refreshes; }

        juce::Image paintToImage (void (Base::*draw) (juce::Graphics&))
        {
            juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            (this->*draw) (g);
            return image;
        }

        int refreshes = 0;
        std::shared_ptr<int> deletions = std::make_shared<int> (0);
    };

    SimpleRingBuffer::Ptr makeRing (int numChannels, int numSamples, float value)
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setRingBufferSize (numChannels, numSamples);

        juce::AudioSampleBuffer b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, numSamples);

        ring->write (b, 0);
        ring->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
        return ring;
    }

    // A spectrum policy that draws a recognisable block instead of a transform.
    struct SpectrumPolicy : public SimpleRingBuffer::PropertyObject
    {
        int getClassIndex() const override      { return 3001; }

        juce::Path createPath (juce::Range<int>, juce::Range<float>, juce::Rectangle<float> bounds, double) const override
        {
            juce::Path p;
            p.addRectangle (bounds.withTrimmedTop (bounds.getHeight() / 2.0f).withWidth (10.0f));
            return p;
        }
    };

    bool lit (const juce::Image& image, int x, int y)     { return image.getPixelAt (x, y).getAlpha() > 0; }
}

TEST (RingBufferDisplay, ColoursAndDotLayers)
{
    Display<quor::OscilloscopeBase> display (10, 10);

    EXPECT_EQ (display.getColourFor (12), juce::Colours::transparentBlack);
    EXPECT_EQ (display.getColourFor (13), juce::Colour (0x0dffffff));
    EXPECT_EQ (display.getColourFor (14), juce::Colour (0xe6ffffff));
    EXPECT_EQ (display.getColourFor (15), juce::Colours::transparentBlack);

    auto* drawing = dynamic_cast<RingBufferComponentBase::LookAndFeelMethods*> (display.getSpecialLookAndFeel());
    ASSERT_NE (drawing, nullptr);

    const juce::uint8 expected[] = { 255, 128, 76, 51, 26, 13 };

    for (int layer = 0; layer < 6; ++layer)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        juce::RectangleList<float> dots;
        dots.add ({ 1.0f, 1.0f, 2.0f, 2.0f });
        drawing->drawDotLayer (g, display, dots, layer);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), expected[layer]) << layer;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << layer;
    }
}

TEST (RingBufferDisplay, BindsToRingBuffersOnlyAndRefreshesOnEvents)
{
    Display<quor::OscilloscopeBase> display (10, 10);
    auto ring = makeRing (1, 256, 0.0f);
    const auto listenersBefore = ring->getUpdater().getNumListeners();

    display.setComplexDataUIBase (ring.get());
    display.setComplexDataUIBase (ring.get());
    EXPECT_EQ (ring->getUpdater().getNumListeners(), listenersBefore + 1);
    EXPECT_EQ (display.getRingBuffer(), ring.get());

    const auto before = display.refreshes;
    ring->getUpdater().sendMessage (quor::ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationSync);
    EXPECT_GT (display.refreshes, before);

    const auto beforeSwitch = display.refreshes;
    quor::FilterDataObject::Ptr other (new quor::FilterDataObject());
    display.setComplexDataUIBase (other.get());
    EXPECT_EQ (display.getRingBuffer(), nullptr);
    EXPECT_EQ (ring->getUpdater().getNumListeners(), listenersBefore);
    EXPECT_EQ (display.refreshes, beforeSwitch + 1);
}

TEST (RingBufferDisplay, APostedRefreshOfADeletedDisplayDoesNothing)
{
    auto ring = makeRing (1, 256, 0.0f);
    auto display = std::make_unique<Display<quor::OscilloscopeBase>> (10, 10);
    display->setComplexDataUIBase (ring.get());
    auto deletions = display->deletions;
    const auto refreshes = display->refreshes;

    quor::test::runOnNewThread ([&] { display->onComplexDataEvent (quor::ComplexDataUIUpdaterBase::EventType::ContentRedirected, {}); });
    EXPECT_EQ (display->refreshes, refreshes);

    display.reset();
    EXPECT_EQ (*deletions, 1);
    quor::test::pumpMessagesFor (30);   // the posted call meets a dead reference (ASan watches)

    auto live = std::make_unique<Display<quor::OscilloscopeBase>> (10, 10);
    quor::test::runOnNewThread ([&] { live->onComplexDataEvent (quor::ComplexDataUIUpdaterBase::EventType::ContentRedirected, {}); });
    EXPECT_TRUE (quor::test::pumpMessagesUntil ([&] { return live->refreshes == 1; }));
}

TEST (AnalyserDrawing, GoniometerPlacesDotsInTheCentredSquare)
{
    struct Case { int channels; int samples; bool expectDot; };

    for (const auto& c : { Case { 2, 1024, true }, Case { 1, 1024, true }, Case { 2, 64, true } })
    {
        Display<quor::GoniometerBase> display (300, 200);
        auto ring = makeRing (c.channels, c.samples, 0.25f);
        display.setComplexDataUIBase (ring.get());

        const auto image = display.paintToImage (&quor::GoniometerBase::paintSpacialDots);

        // l = r = 0.5: x = 50 + 0.5 * 200, y = 0.25 * 200.
        EXPECT_EQ (image.getPixelAt (150, 50), juce::Colours::white) << c.channels << " " << c.samples;
        EXPECT_FALSE (lit (image, 153, 53));
        EXPECT_FALSE (lit (image, 148, 60));

        // Diagonals of the square (50, 0, 200, 200).
        EXPECT_TRUE (lit (image, 100, 50));
        EXPECT_TRUE (lit (image, 200, 50));
        EXPECT_FALSE (lit (image, 20, 20));
    }

    Display<quor::GoniometerBase> empty (300, 200);
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    empty.setComplexDataUIBase (ring.get());
    const auto image = empty.paintToImage (&quor::GoniometerBase::paintSpacialDots);
    EXPECT_TRUE (lit (image, 100, 50));
    EXPECT_FALSE (lit (image, 150, 50));
}

TEST (AnalyserDrawing, OscilloscopeAndSpectrumGrids)
{
    Display<quor::OscilloscopeBase> scope (200, 104);
    auto silent = makeRing (1, 1024, 0.0f);
    EXPECT_FALSE (lit (scope.paintToImage (&quor::OscilloscopeBase::drawWaveform), 100, 26));

    scope.setComplexDataUIBase (silent.get());
    const auto waveform = scope.paintToImage (&quor::OscilloscopeBase::drawWaveform);

    for (int y : { 26, 78, 52 })
        EXPECT_TRUE (lit (waveform, 100, y) || lit (waveform, 100, y - 1)) << y;

    EXPECT_FALSE (lit (waveform, 100, 40));

    Display<quor::FFTDisplayBase> spectrum (505, 100);
    spectrum.setComplexDataUIBase (silent.get());
    const auto image = spectrum.paintToImage (&quor::FFTDisplayBase::drawSpectrum);

    for (int x : { 119, 285, 452 })
    {
        EXPECT_TRUE (lit (image, x, 10) || lit (image, x - 1, 10)) << x;
        EXPECT_TRUE (lit (image, x, 90) || lit (image, x - 1, 90)) << x;
    }

    EXPECT_FALSE (lit (image, 200, 50));
}

TEST (AnalyserDrawing, OscilloscopeViewOfASpectrumRingDrawsTheSpectrum)
{
    auto ring = makeRing (1, 1024, 0.0f);
    ring->setPropertyObject (new SpectrumPolicy());

    Display<quor::OscilloscopeBase> tile (200, 100);
    tile.setComplexDataUIBase (ring.get());
    const auto image = tile.paintToImage (&quor::OscilloscopeBase::drawWaveform);

    EXPECT_EQ (image.getPixelAt (5, 90).getAlpha(), 13);
    EXPECT_FALSE (lit (image, 5, 40));
    EXPECT_FALSE (lit (image, 15, 90));
}
