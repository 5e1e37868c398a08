#include "core/runtime/PooledUIUpdater.h"
#include "dsp_graph/nodes/FilterBase.h"
#include "ui/complex_data/DefaultPathStyle.h"
#include "ui/complex_data/FilterGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using quor::FilterDataObject;
using quor::FilterGraph;
using Set = FilterDataObject::CoefficientSet;

namespace
{
    Set makeSet (const juce::IIRCoefficients& c, int numStages = 1)
    {
        Set s;
        s.coefficients = c;
        s.numStages = numStages;
        return s;
    }

    Set unitySet()
    {
        Set s;
        s.coefficients.coefficients[0] = 1.0f;
        s.numStages = 1;
        return s;
    }

    struct TestNode : public dravix::data::filter_base
    {
        Set getDisplayCoefficients() const override     { return set; }
        Set set;
    };

    juce::Image render (FilterGraph& graph)
    {
        juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        graph.paint (g);
        return image;
    }

    // The middle of the rows in a column that the curve's outline makes (nearly) white.
    float outlineY (const juce::Image& image, int x)
    {
        int first = -1, last = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getRed() > 180)
                last = (first < 0 ? (first = y) : y);

        return first < 0 ? -1.0f : 0.5f * (float) (first + last) + 0.5f;
    }

    int countLit (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getRed() > 8 ? 1 : 0;

        return n;
    }

    juce::MouseEvent mouseAt (FilterGraph& graph, float x)
    {
        const juce::Point<float> p (x, 10.0f);
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &graph, &graph, juce::Time(), p, juce::Time(), 0, false };
    }
}

TEST (FilterGraph, DrawsTheProductsEqualiserCurveAtThePublishedRate)
{
    constexpr double rate = 48000.0;
    struct Peak { double frequency, q, db; };
    const Peak peaks[] = { { 100.0, 1.0, -6.0 }, { 1000.0, 4.0, 12.0 }, { 8000.0, 2.0, 6.0 } };

    quor::PooledUIUpdater updater;
    FilterDataObject::Ptr data (new FilterDataObject());
    data->setGlobalUIUpdater (&updater);

    TestNode nodes[3];

    for (int i = 0; i < 3; ++i)
    {
        nodes[i].set = makeSet (juce::IIRCoefficients::makePeakFilter (rate, peaks[i].frequency, peaks[i].q,
                                                                       (float) juce::Decibels::decibelsToGain (peaks[i].db)));
        nodes[i].setExternalData (data.get(), 0);
    }

    data->setSampleRate (rate);

    // The panel's setup for a "GainRange" of 24: 18 dB on the first of 7 lines.
    FilterGraph graph;
    graph.useColourIds = true;
    graph.setColour (FilterGraph::bgColour, juce::Colour (0xe3000000));
    graph.gainRange = 24.0f - 6.0f;
    graph.numHorizontalLines = juce::roundToInt ((24.0f - 6.0f) / 3.0f) + 1;
    graph.setComplexDataUIBase (data.get());
    updater.timerCallback();

    ASSERT_EQ (graph.getNumBands(), 3);
    EXPECT_EQ (graph.getSampleRate(), rate);

    const auto image = render (graph);

    auto productDb = [&] (double f, double evaluationRate)
    {
        auto m = 1.0;

        for (auto& n : nodes)
        {
            FilterGraph::ResponseBand b;
            b.sampleRate = evaluationRate;
            b.setCoefficientSet (n.set);
            m *= b.getMagnitude (f);
        }

        return 20.0 * std::log10 (m);
    };

    EXPECT_NEAR (graph.frequencyToX (1000.0f), 282.8f, 0.05f);

    for (auto& p : peaks)
    {
        const auto column = (int) graph.frequencyToX ((float) p.frequency);
        const auto f = 0.5 * (graph.xToFrequency ((float) column) + graph.xToFrequency ((float) column + 1.0f));
        const auto expected = 150.0 - productDb (f, rate) * 6.1458;

        EXPECT_NEAR (outlineY (image, column), expected, 1.5) << p.frequency;

        // The same coefficients read at 44.1 kHz would land far from the drawn curve.
        EXPECT_GT (std::abs (150.0 - productDb (f * rate / 44100.0, rate) * 6.1458 - expected), 1.5 * (p.frequency > 500.0))
            << p.frequency;
    }

    EXPECT_NEAR (productDb (1000.0, 44100.0), 7.9, 0.1);

    // Grid: the first horizontal line (y 39.4) and the 100 Hz line (x 117.8) against empty neighbours.
    EXPECT_GT (image.getPixelAt (200, 39).getRed(), image.getPixelAt (200, 30).getRed());
    EXPECT_GT (image.getPixelAt (117, 100).getRed(), image.getPixelAt (125, 100).getRed());

    // Labels: text rows top and bottom against rows crossed only by the same vertical lines.
    EXPECT_GT (countLit (image, { 4, 6, 46, 15 }), countLit (image, { 4, 24, 46, 15 }) + 30);
    EXPECT_GT (countLit (image, { 4, 280, 50, 15 }), countLit (image, { 4, 263, 50, 15 }) + 30);
}

TEST (FilterGraph, DrawsTheFlatPathWhenThereIsNothingToShow)
{
    struct Case { int drawType; juce::Rectangle<float> bounds; };

    for (const auto& c : { Case { FilterGraph::Line, { -3.0f, 150.0f, 506.0f, 0.0f } },
                           Case { FilterGraph::Compact, { 0.0f, 150.0f, 500.0f, 150.0f } },
                           Case { FilterGraph::Filled, { -1.0f, 150.0f, 502.0f, 151.0f } } })
    {
        FilterGraph graph;
        graph.drawType = c.drawType;

        auto expectFlat = [&] (const char* what)
        {
            graph.updateFilterPath();
            const auto b = graph.getFilterPath().getBounds();
            EXPECT_EQ (b, c.bounds.withWidth (c.bounds.getWidth() + (float) graph.getWidth() - 500.0f)) << what << c.drawType;
        };

        expectFlat ("no bands");

        graph.addBand();
        graph.setCoefficients (0, 48000.0, makeSet (juce::IIRCoefficients::makePeakFilter (48000.0, 1000.0, 1.0, 4.0f)));
        graph.bypassed = true;
        expectFlat ("bypassed");

        graph.bypassed = false;
        graph.gainRange = 0.0f;
        expectFlat ("no decibel range");

        graph.gainRange = 18.0f;
        graph.highFrequency = std::numeric_limits<float>::quiet_NaN();
        expectFlat ("no frequency range");
    }
}

TEST (FilterGraph, CurveStaysFiniteForNeutralAndSilentBands)
{
    FilterGraph graph;
    graph.addBand();
    graph.updateFilterPath();

    // A new band is neutral: its curve is the 0 dB line, not a missing one.
    auto b = graph.getFilterPath().getBounds();
    EXPECT_FLOAT_EQ (b.getY(), 150.0f);
    EXPECT_FLOAT_EQ (b.getHeight(), 0.0f);

    // A notch that reaches zero inside the range.
    graph.addBand();
    graph.setCoefficients (1, 48000.0, makeSet (juce::IIRCoefficients::makeNotchFilter (48000.0, 1000.0, 1.0)));
    graph.updateFilterPath();
    b = graph.getFilterPath().getBounds();
    EXPECT_TRUE (std::isfinite (b.getBottom()));
    EXPECT_GT (b.getBottom(), 300.0f);
}

TEST (FilterGraph, BandsFollowCoefficientsStagesAndTheDataObject)
{
    FilterGraph graph;
    graph.addBand();
    const auto peak = makeSet (juce::IIRCoefficients::makePeakFilter (48000.0, 1000.0, 2.0, 2.0f));

    graph.setCoefficients (0, 48000.0, peak);
    graph.setCoefficients (0, 96000.0, peak);
    graph.setCoefficients (5, 96000.0, peak);
    EXPECT_EQ (graph.getBand (0)->sampleRate, 48000.0);
    EXPECT_EQ (graph.getSampleRate(), 48000.0);

    FilterGraph::ResponseBand one, two;
    one.setCoefficientSet (peak);
    two.setCoefficientSet (makeSet (peak.coefficients, 2));

    for (double f : { 50.0, 700.0, 1000.0, 5000.0 })
        EXPECT_NEAR (20.0 * std::log10 (two.getMagnitude (f)), 2.0 * 20.0 * std::log10 (one.getMagnitude (f)), 1.0e-9) << f;

    quor::PooledUIUpdater updater;
    FilterDataObject::Ptr data (new FilterDataObject());
    data->setGlobalUIUpdater (&updater);
    TestNode a, b;
    auto c = std::make_unique<TestNode>();

    for (auto* n : { &a, &b, c.get() })
        n->setExternalData (data.get(), 0);

    updater.timerCallback();
    graph.setComplexDataUIBase (data.get());
    ASSERT_EQ (graph.getNumBands(), 3);

    // All-zero sets are no filters: the bands turn off and the line is flat.
    b.refreshFilterDisplay();
    updater.timerCallback();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (graph.getBand (i)->enabled) << i;

    graph.updateFilterPath();
    EXPECT_EQ (graph.getFilterPath().getBounds().getHeight(), 0.0f);

    c.reset();
    a.set = peak;
    a.refreshFilterDisplay();
    updater.timerCallback();
    ASSERT_EQ (graph.getNumBands(), 2);
    EXPECT_TRUE (graph.getBand (0)->enabled);
    EXPECT_FALSE (graph.getBand (1)->enabled);
    EXPECT_EQ (graph.getBand (0)->coefficientSet.coefficients.coefficients[0], peak.coefficients.coefficients[0]);
}

TEST (FilterGraph, TooltipShowsFrequencyAndGainOrPhase)
{
    struct Case { int mode; int drawType; bool setUnity; const char* expected; };
    const Case cases[] = {
        { 0, FilterGraph::Line, true, "1000.0Hz, 0.0dB" },
        { 1, FilterGraph::Line, true, "1000.0Hz, 0.00\xcf\x80rad" },
        { 0, FilterGraph::Filled, false, "1000.0Hz, 0.0dB" },
        { 2, FilterGraph::Line, true, "" },
        { 0, FilterGraph::Compact, true, "" },
    };

    for (const auto& c : cases)
    {
        FilterGraph graph;
        graph.tooltipMode = c.mode;
        graph.drawType = c.drawType;
        graph.addBand();

        if (c.setUnity)
            graph.setCoefficients (0, 48000.0, unitySet());

        graph.mouseMove (mouseAt (graph, graph.frequencyToX (1000.0f)));
        EXPECT_EQ (graph.getTooltip(), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.mode << " " << c.drawType;
    }
}

TEST (FilterGraph, DrawsWithTheDefaultLookWithoutTheInterface)
{
    FilterGraph graph;
    graph.setSpecialLookAndFeel (new juce::LookAndFeel_V4(), true);

    const auto image = render (graph);
    EXPECT_NEAR (image.getPixelAt (250, 1).getRed(), 0x44, 2);
    EXPECT_NEAR (image.getPixelAt (250, 298).getRed(), 0x22, 2);
}

TEST (DefaultPathStyle, DrawsNothingForUnusableBoundsAndAFrameForAnEmptyPath)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());

    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        juce::Graphics g (image);
        juce::Path p;
        p.startNewSubPath (bad, 5.0f);
        p.lineTo (20.0f, bad);
        p.lineTo (30.0f, 30.0f);
        quor::drawDefaultPathStyle (g, p);
    }

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    {
        juce::Graphics g (image);
        g.setOrigin ({ 10, 10 });
        quor::drawDefaultPathStyle (g, juce::Path());
    }

    EXPECT_GT (image.getPixelAt (9, 9).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (7, 7).getAlpha(), 0);
}
