#pragma once

#include "ui/complex_data/AnalyserDisplayBases.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quor
{

class MainController;
class Processor;

/** The common base of the analyser views: a component bound weakly to an analyser module that
    repaints itself every 30 ms. The concrete views draw the analyser's ring buffer as
    goniometer, oscilloscope or spectrum, in the colours of the enclosing `Panel`.

    Message thread only. The views hold the analyser weakly and its ring buffer by a shared
    reference, so a deleted module leaves them drawing the last data.
*/
class AudioAnalyserComponent : public juce::Component,
                               public juce::Timer
{
public:
    static constexpr int repaintIntervalMs = 30;

    /** The analyser tile's panel: binds to one analyser module and shows one view of it, chosen
        by index (0 "Goniometer", 1 "Oscilloscope", 2 "Spectral Analyser").

        It answers what a module-bound floating-tile panel asks and replaces its view whenever
        module or index change. Owned by its floating tile; message thread only.
    */
    class Panel : public juce::Component
    {
    public:
        explicit Panel (MainController* mc);
        ~Panel() override;

        static juce::Identifier getPanelId()                { return "AudioAnalyser"; }
        juce::Identifier getContentTypeId() const           { return getPanelId(); }
        juce::Identifier getProcessorTypeId() const         { return "Analyser"; }
        bool hasSubIndex() const                            { return true; }

        /** The ids of every analyser in the module tree, depth first. */
        void fillModuleList (juce::StringArray& moduleIds) const;
        void fillIndexList (juce::StringArray& indexNames) const;

        /** A new view of the current module for the index, owned by the caller; none outside 0 ... 2. */
        juce::Component* createContentComponent (int index);

        /** Binds the panel to a module and a view index and rebuilds its view. */
        void setContent (Processor* analyser, int index);

        Processor* getProcessor() const                     { return currentProcessor.get(); }
        int getCurrentIndex() const noexcept                { return currentIndex; }
        juce::Component* getContentComponent() const        { return content.get(); }

        /** The tile's colours, as ARGB. */
        void setTileColours (juce::Colour background, juce::Colour item, juce::Colour item2);

        juce::Colour getBackgroundColour() const noexcept   { return bgColour; }
        juce::Colour getItemColour1() const noexcept        { return itemColour; }
        juce::Colour getItemColour2() const noexcept        { return itemColour2; }

        void resized() override;

    private:
        MainController* mainController;
        juce::WeakReference<Processor> currentProcessor;
        int currentIndex = -1;
        std::unique_ptr<juce::Component> content;
        juce::Colour bgColour, itemColour, itemColour2;
    };

    explicit AudioAnalyserComponent (Processor* analyser);
    ~AudioAnalyserComponent() override;

    void timerCallback() override                          { repaint(); }

    Processor* getAnalyser() const                         { return analyser.get(); }

protected:
    /** Ids 12, 13 and 14 from the enclosing panel's background and item colours; without a
        panel 13 and 14 are grey and 12 is this component's own colour 12.
    */
    juce::Colour getAnalyserColour (int colourId) const;

private:
    juce::WeakReference<Processor> analyser;
};

/** The stereo field of the analyser's buffer as fading dots. Message thread. */
class Goniometer : public AudioAnalyserComponent,
                   public GoniometerBase
{
public:
    explicit Goniometer (Processor* analyserToShow) : AudioAnalyserComponent (analyserToShow) {}

    void paint (juce::Graphics& g) override                 { paintSpacialDots (g); }
    void refresh() override                                 { repaint(); }
    juce::Colour getColourFor (int colourId) const override { return getAnalyserColour (colourId); }
};

/** The path of the analyser buffer's policy over an oscilloscope grid. Message thread. */
class Oscilloscope : public AudioAnalyserComponent,
                     public OscilloscopeBase
{
public:
    explicit Oscilloscope (Processor* analyserToShow) : AudioAnalyserComponent (analyserToShow) {}

    void paint (juce::Graphics& g) override                 { drawWaveform (g); }
    void refresh() override                                 { repaint(); }
    juce::Colour getColourFor (int colourId) const override { return getAnalyserColour (colourId); }
};

/** The analyser's spectrum over a grid at 100 Hz, 1 kHz and 10 kHz. Message thread. */
class FFTDisplay : public AudioAnalyserComponent,
                   public FFTDisplayBase
{
public:
    explicit FFTDisplay (Processor* analyserToShow) : AudioAnalyserComponent (analyserToShow) {}

    void paint (juce::Graphics& g) override                 { drawSpectrum (g); }
    void refresh() override                                 { repaint(); }
    juce::Colour getColourFor (int colourId) const override { return getAnalyserColour (colourId); }

    /** The bound analyser's sample rate; 0 without one. */
    double getSampleRate() const;
};

} // namespace quor
