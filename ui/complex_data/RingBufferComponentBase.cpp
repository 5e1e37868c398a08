#include "ui/complex_data/RingBufferComponentBase.h"

namespace quor
{

void RingBufferComponentBase::LookAndFeelMethods::drawDisplayBackground (juce::Graphics& g, RingBufferComponentBase& display,
                                                                         juce::Rectangle<float> area)
{
    g.setColour (display.getColourFor (backgroundColourId));
    g.fillRect (area);
}

void RingBufferComponentBase::LookAndFeelMethods::drawSignalPath (juce::Graphics& g, RingBufferComponentBase& display,
                                                                  const juce::Path& p)
{
    g.setColour (display.getColourFor (fillColourId));
    g.fillPath (p);
}

void RingBufferComponentBase::LookAndFeelMethods::drawDotLayer (juce::Graphics& g, RingBufferComponentBase& display,
                                                                const juce::RectangleList<float>& dots, int layerIndex)
{
    jassert (juce::isPositiveAndBelow (layerIndex, (int) std::size (layerAlphas)));

    const auto alpha = layerAlphas[juce::jlimit (0, (int) std::size (layerAlphas) - 1, layerIndex)];
    g.setColour (display.getColourFor (fillColourId).withAlpha (alpha));
    g.fillRectList (dots);
}

void RingBufferComponentBase::LookAndFeelMethods::drawGridPath (juce::Graphics& g, RingBufferComponentBase& display,
                                                                const juce::Path& grid)
{
    g.setColour (display.getColourFor (lineColourId));
    g.strokePath (grid, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
RingBufferComponentBase::RingBufferComponentBase()
{
    setSpecialLookAndFeel (new DefaultLookAndFeel(), true);
}

RingBufferComponentBase::~RingBufferComponentBase()
{
    masterReference.clear();
}

void RingBufferComponentBase::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (ringBuffer != nullptr)
        ringBuffer->getUpdater().removeEventListener (this);

    ringBuffer = dynamic_cast<SimpleRingBuffer*> (newData);

    if (ringBuffer != nullptr)
        ringBuffer->getUpdater().addEventListener (this);

    refresh();
}

void RingBufferComponentBase::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        refresh();
        return;
    }

    juce::WeakReference<RingBufferComponentBase> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* display = safeThis.get())
            display->refresh();
    });
}

juce::Colour RingBufferComponentBase::getColourFor (int colourId) const
{
    switch (colourId)
    {
        case fillColourId:  return juce::Colours::white.withAlpha ((juce::uint8) 13);
        case lineColourId:  return juce::Colours::white.withAlpha ((juce::uint8) 230);
        default:            return juce::Colours::transparentBlack;
    }
}

RingBufferComponentBase::LookAndFeelMethods& RingBufferComponentBase::getDrawing()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (getSpecialLookAndFeel()))
        return *m;

    return fallbackDrawing;
}

} // namespace quor
