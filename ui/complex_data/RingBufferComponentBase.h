#pragma once

#include "ui/complex_data/SimpleRingBuffer.h"
#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"

namespace quor
{

/** The base of every display that draws a `SimpleRingBuffer`: plotters, envelope graphs and the
    analyser views. Concrete displays also derive from `juce::Component`.

    It keeps its buffer alive, turns every event of the buffer into a `refresh` on the message
    thread and routes drawing through `LookAndFeelMethods`, whose default look-and-feel it
    installs. Message thread only, except `onComplexDataEvent`, which may arrive from a thread
    that resizes the buffer and is then posted with a weak reference to the display.
*/
class RingBufferComponentBase : public ComplexDataUIBase::EditorBase,
                                public ComplexDataUIUpdaterBase::EventListener
{
public:
    enum ColourId
    {
        backgroundColourId = 12,
        fillColourId = 13,
        lineColourId = 14
    };

    /** The drawing of ring-buffer displays, in the display's colours. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawDisplayBackground (juce::Graphics& g, RingBufferComponentBase& display, juce::Rectangle<float> area);
        virtual void drawSignalPath (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& p);

        /** Layer 0 is opaque, layers 1 to 5 fade out (alpha 128, 76, 51, 26, 13). */
        virtual void drawDotLayer (juce::Graphics& g, RingBufferComponentBase& display,
                                   const juce::RectangleList<float>& dots, int layerIndex);
        virtual void drawGridPath (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& grid);

        static constexpr juce::uint8 layerAlphas[] = { 255, 128, 76, 51, 26, 13 };
    };

    class DefaultLookAndFeel : public GlobalQuorLookAndFeel,
                               public LookAndFeelMethods
    {
    };

    RingBufferComponentBase();
    ~RingBufferComponentBase() override;

    /** Shows a ring buffer (anything else, or null, shows none) and refreshes. */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Rebuilds what the display draws from the read copy and repaints. Message thread. */
    virtual void refresh() = 0;

    virtual juce::Colour getColourFor (int colourId) const;

    SimpleRingBuffer* getRingBuffer() const noexcept     { return ringBuffer.get(); }

protected:
    /** The drawing interface of the current look-and-feel, the default one when it lacks it. */
    LookAndFeelMethods& getDrawing();

    /** The display as a component: its bounds are where the drawing goes. */
    juce::Component* asComponent() noexcept              { return dynamic_cast<juce::Component*> (this); }

    SimpleRingBuffer::Ptr ringBuffer;

private:
    LookAndFeelMethods fallbackDrawing;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RingBufferComponentBase)
};

} // namespace quor
