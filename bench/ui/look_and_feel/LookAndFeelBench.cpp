#include "ui/look_and_feel/FilmstripLookAndFeel.h"
#include "ui/widgets/WidgetColourIds.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{

// The product's interface: 730 x 450 pixels; 64 knobs of 80 x 48 in an 8 x 8 grid.
constexpr int imageWidth = 730, imageHeight = 450, numKnobs = 64;

enum class KnobKind { vector, filmstrip, juceV4 };

juce::Image makeStrip()
{
    juce::Image strip (juce::Image::ARGB, 48, 128 * 48, true, juce::SoftwareImageType());
    juce::Graphics g (strip);

    for (int i = 0; i < 128; ++i)
    {
        g.setColour (juce::Colour ((juce::uint8) i, 40, 80));
        g.fillEllipse (juce::Rectangle<float> (0.0f, (float) (i * 48), 48.0f, 48.0f).reduced (2.0f));
    }

    return strip;
}

void paintKnobs (benchmark::State& state, KnobKind kind)
{
    quor::FilmstripLookAndFeel quorLaf;
    juce::LookAndFeel_V4 v4;

    if (kind == KnobKind::filmstrip)
        quorLaf.setFilmstripImage (makeStrip(), 128, true);

    juce::Component parent;
    parent.setColour (quor::WidgetColourIds::gradientTopColourId, juce::Colour (0x66333333));
    parent.setColour (quor::WidgetColourIds::gradientBottomColourId, juce::Colour (0xFB111111));
    parent.setColour (quor::WidgetColourIds::outlineColourId, juce::Colour (0x4CFFFFFF));

    juce::OwnedArray<juce::Slider> knobs;

    for (int i = 0; i < numKnobs; ++i)
    {
        auto* s = knobs.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
        parent.addAndMakeVisible (s);
        s->setBounds ((i % 8) * 90, (i / 8) * 56, 80, 48);
        s->setRange (0.0, 1.0);
        s->setValue ((double) i / numKnobs, juce::dontSendNotification);
        s->setName ("Knob");
    }

    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    quor::bench::AllocationCounter counter;

    for (auto _ : state)
    {
        for (auto* s : knobs)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (s->getPosition());

            if (kind == KnobKind::juceV4)
                v4.drawRotarySlider (g, 0, 0, s->getWidth(), s->getHeight(), (float) s->valueToProportionOfLength (s->getValue()),
                                     s->getRotaryParameters().startAngleRadians, s->getRotaryParameters().endAngleRadians, *s);
            else
                quorLaf.drawRotarySlider (g, 0, 0, s->getWidth(), s->getHeight(), 0.0f, 0.0f, 0.0f, *s);
        }

        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }

    state.counters["allocations/iteration"] = benchmark::Counter ((double) counter.getNumAllocations() / (double) state.iterations());
}

void BM_KnobsVector (benchmark::State& state)     { paintKnobs (state, KnobKind::vector); }
void BM_KnobsFilmstrip (benchmark::State& state)  { paintKnobs (state, KnobKind::filmstrip); }
void BM_KnobsJuceV4 (benchmark::State& state)     { paintKnobs (state, KnobKind::juceV4); }

BENCHMARK (BM_KnobsJuceV4)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KnobsVector)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KnobsFilmstrip)->Unit (benchmark::kMicrosecond);

template <typename Laf>
void paintMenuItems (benchmark::State& state)
{
    Laf laf;
    juce::Image image (juce::Image::ARGB, 200, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const juce::String text ("Load User Preset"), shortcut ("Ctrl+O");

    for (auto _ : state)
    {
        laf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, true, true, text, shortcut, nullptr, nullptr);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}

BENCHMARK (paintMenuItems<juce::LookAndFeel_V4>)->Name ("BM_PopupMenuItemJuceV4")->Unit (benchmark::kMicrosecond);
BENCHMARK (paintMenuItems<quor::GlobalQuorLookAndFeel>)->Name ("BM_PopupMenuItemGlobal")->Unit (benchmark::kMicrosecond);

} // namespace
