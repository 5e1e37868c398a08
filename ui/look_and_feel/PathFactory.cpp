#include "ui/look_and_feel/PathFactory.h"

#include "ui/markdown/MarkdownLink.h"

#include <cmath>

namespace quor
{

namespace
{
    /** True for zero and normal finite floats. */
    bool isValidNumber (float v) noexcept
    {
        return v == 0.0f || std::isnormal (v);
    }

    bool isValid (juce::Rectangle<float> r) noexcept
    {
        return isValidNumber (r.getX()) && isValidNumber (r.getY())
            && isValidNumber (r.getWidth()) && isValidNumber (r.getHeight());
    }

    juce::Path polygon (std::initializer_list<float> xy)
    {
        juce::Path p;
        auto it = xy.begin();
        p.startNewSubPath (it[0], it[1]);

        for (it += 2; it != xy.end(); it += 2)
            p.lineTo (it[0], it[1]);

        p.closeSubPath();
        return p;
    }

    juce::Path ring (float cx, float cy, float outer, float inner)
    {
        juce::Path p;
        p.addPieSegment (cx - outer, cy - outer, outer * 2.0f, outer * 2.0f, 0.0f,
                         juce::MathConstants<float>::twoPi, inner / outer);
        return p;
    }

    juce::Path wave (float amplitude)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.5f);
        p.cubicTo (0.25f, 0.5f - amplitude, 0.25f, 0.5f - amplitude, 0.5f, 0.5f);
        p.cubicTo (0.75f, 0.5f + amplitude, 0.75f, 0.5f + amplitude, 1.0f, 0.5f);
        p.lineTo (1.0f, 0.58f);
        p.cubicTo (0.75f, 0.58f + amplitude, 0.75f, 0.58f + amplitude, 0.5f, 0.58f);
        p.cubicTo (0.25f, 0.58f - amplitude, 0.25f, 0.58f - amplitude, 0.0f, 0.58f);
        p.closeSubPath();
        return p;
    }

    juce::Path bars (std::initializer_list<float> heights)
    {
        juce::Path p;
        const auto w = 1.0f / (float) heights.size();
        auto x = 0.0f;

        for (auto h : heights)
        {
            p.addRectangle (x + w * 0.15f, 1.0f - h, w * 0.7f, h);
            x += w;
        }

        return p;
    }

    juce::Path createMidi()
    {
        auto p = ring (0.5f, 0.5f, 0.5f, 0.4f);

        for (int i = 0; i < 5; ++i)
        {
            const auto a = juce::MathConstants<float>::pi * (0.75f + 0.125f * (float) i);
            p.addEllipse (0.5f + 0.25f * std::cos (a) - 0.06f, 0.5f - 0.25f * std::sin (a) - 0.06f, 0.12f, 0.12f);
        }

        return p;
    }

    juce::Path createOscillator()   { return wave (0.45f); }
    juce::Path createGain()         { return polygon ({ 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f }); }
    juce::Path createFx()           { return polygon ({ 0.5f, 0.0f, 0.62f, 0.38f, 1.0f, 0.38f, 0.69f, 0.62f, 0.81f, 1.0f,
                                                        0.5f, 0.76f, 0.19f, 1.0f, 0.31f, 0.62f, 0.0f, 0.38f, 0.38f, 0.38f }); }
    juce::Path createSampleStart()  { return polygon ({ 0.0f, 0.0f, 0.15f, 0.0f, 0.15f, 0.4f, 1.0f, 0.5f, 0.15f, 0.6f, 0.15f, 1.0f, 0.0f, 1.0f }); }
    juce::Path createGroupFade()    { return polygon ({ 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.8f, 1.0f, 0.5f, 0.4f, 0.2f, 1.0f }); }
    juce::Path createSpeaker()      { return polygon ({ 0.0f, 0.35f, 0.3f, 0.35f, 0.7f, 0.0f, 0.7f, 1.0f, 0.3f, 0.65f, 0.0f, 0.65f }); }
    juce::Path createFft()          { return bars ({ 0.3f, 0.8f, 1.0f, 0.6f, 0.4f, 0.2f }); }
    juce::Path createCpu()          { return bars ({ 0.5f, 0.7f, 0.4f, 0.9f }); }

    juce::Path createStereo()
    {
        auto p = ring (0.3f, 0.5f, 0.3f, 0.22f);
        p.addPath (ring (0.7f, 0.5f, 0.3f, 0.22f));
        return p;
    }

    juce::Path createMasterEffects()
    {
        auto p = createFx();
        p.addRectangle (0.0f, 0.0f, 1.0f, 0.08f);
        return p;
    }

    juce::Path createScript()
    {
        auto p = polygon ({ 0.35f, 0.15f, 0.0f, 0.5f, 0.35f, 0.85f, 0.42f, 0.78f, 0.14f, 0.5f, 0.42f, 0.22f });
        p.addPath (polygon ({ 0.65f, 0.15f, 1.0f, 0.5f, 0.65f, 0.85f, 0.58f, 0.78f, 0.86f, 0.5f, 0.58f, 0.22f }));
        return p;
    }

    juce::Path createPolyphonicEffects()
    {
        auto p = createFx();
        p.addEllipse (0.8f, 0.8f, 0.2f, 0.2f);
        p.addEllipse (0.0f, 0.8f, 0.2f, 0.2f);
        return p;
    }

    juce::Path createVoiceStartModulator()      { return polygon ({ 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, 0.15f, 0.15f, 0.15f, 1.0f }); }
    juce::Path createTimeVariantModulator()     { return wave (0.35f); }
    juce::Path createEnvelope()                 { return polygon ({ 0.0f, 1.0f, 0.2f, 0.0f, 0.5f, 0.4f, 0.8f, 0.4f, 1.0f, 1.0f }); }

    using Builder = juce::Path (*)();

    struct Icon
    {
        const char* id;
        Builder build;
    };

    // In the order createPath compares them; "pitch" and "osc" share one symbol.
    const Icon chainBarIcons[] =
    {
        { "midi", createMidi },
        { "gain", createGain },
        { "pitch", createOscillator },
        { "fx", createFx },
        { "sample-start", createSampleStart },
        { "group-fade", createGroupFade },
        { "speaker", createSpeaker },
        { "fft", createFft },
        { "stereo", createStereo },
        { "osc", createOscillator },
        { "cpu", createCpu },
        { "master-effects", createMasterEffects },
        { "script", createScript },
        { "polyphonic-effects", createPolyphonicEffects },
        { "voice-start-modulator", createVoiceStartModulator },
        { "time-variant-modulator", createTimeVariantModulator },
        { "envelope", createEnvelope }
    };
}

void PathFactory::scalePath (juce::Path& p, juce::Rectangle<float> area)
{
    const auto bounds = p.getBounds();

    if (! isValid (bounds))
        return;

    const auto hasArea = area.getWidth() > 0.0f && area.getHeight() > 0.0f;

    if (hasArea && ! isValid (area))
        return;

    if (! hasArea || ! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return;

    p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

juce::Path ChainBarPathFactory::createPath (const juce::String& id) const
{
    const auto wanted = MarkdownLink::Helpers::getSanitizedFilename (id);
    juce::Path p;

    // Every id is compared, so that the list of known ids is complete after one call.
    for (const auto& icon : chainBarIcons)
        if (matches (wanted, icon.id))
            p.addPath (icon.build());

    return p;
}

} // namespace quor
