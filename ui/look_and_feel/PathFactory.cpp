#include "ui/look_and_feel/PathFactory.h"

namespace quor
{

juce::Path ChainBarPathFactory::createPath (const juce::String& id) const
{
    recordRequest (id);

    juce::Path p;

    if (id == "voice-start-modulator")
    {
        p.startNewSubPath (0.0f, 1.0f);
        p.lineTo (0.0f, 0.0f);
        p.lineTo (1.0f, 0.0f);
    }
    else if (id == "time-variant-modulator")
    {
        p.startNewSubPath (0.0f, 0.5f);
        p.cubicTo (0.25f, -0.2f, 0.75f, 1.2f, 1.0f, 0.5f);
    }
    else if (id == "envelope")
    {
        p.startNewSubPath (0.0f, 1.0f);
        p.lineTo (0.2f, 0.0f);
        p.lineTo (0.5f, 0.4f);
        p.lineTo (0.8f, 0.4f);
        p.lineTo (1.0f, 1.0f);
    }

    return p;
}

} // namespace quor
