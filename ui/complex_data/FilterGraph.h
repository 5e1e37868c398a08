#pragma once

#include "core/runtime/SafeChangeBroadcaster.h"
#include "ui/complex_data/FilterDataObject.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <complex>
#include <memory>
#include <vector>

namespace quor
{

/** Draws the combined magnitude response of one or more filters on a logarithmic frequency axis
    and a linear decibel axis, with an optional grid, and shows frequency and gain (or phase)
    under the mouse as a tooltip.

    Its bands are filled either by an owner through `setCoefficients` or from a bound
    `FilterDataObject`, whose sets it copies at every display-index event. It keeps the bound
    object alive until it is rebound or destroyed. Message thread only; it takes no lock of its
    own and reads the data object under that object's read side.
*/
class FilterGraph : public juce::Component,
                    public juce::SettableTooltipClient,
                    public SafeChangeListener,
                    public ComplexDataUIUpdaterBase::EventListener,
                    public ComplexDataUIBase::EditorBase
{
public:
    enum DrawType
    {
        Filled = 0,
        Line,
        Compact
    };

    enum ColourIds
    {
        bgColour = 1024,
        pathOutlineColour,
        pathFillColour,
        extraColour1,
        extraColour2
    };

    /** The response of one filter: a ratio of polynomials in z⁻¹ raised to `numStages`, or the
        set's own response function.
    */
    struct ResponseBand
    {
        double getMagnitude (double frequency) const;
        double getPhase (double frequency) const;

        /** Takes the set's coefficients, stage count and function; `enabled` is left alone. */
        void setCoefficientSet (const FilterDataObject::CoefficientSet& s);

        FilterDataObject::CoefficientSet coefficientSet;
        int numStages = 1;
        double sampleRate = 44100.0;
        std::vector<double> numerator { 1.0 }, denominator { 1.0 };
        double gain = 1.0;
        bool enabled = true;

    private:
        std::complex<double> evaluate (double frequency) const;
        double callResponseFunction (bool magnitude, double frequency) const;
    };

    /** The drawing the graph asks of its look-and-feel. The defaults draw the framework's own
        look; they also serve a look-and-feel that lacks this interface.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void fillGraphBackground (juce::Graphics& g, FilterGraph& graph);
        virtual void drawResponseCurve (juce::Graphics& g, FilterGraph& graph, const juce::Path& path);
        virtual void drawGrid (juce::Graphics& g, FilterGraph& graph, const juce::Path& grid);
    };

    class DefaultLookAndFeel : public PopupLookAndFeel,
                               public LookAndFeelMethods
    {
    };

    //==============================================================================
    explicit FilterGraph (int numFilters = 0);
    ~FilterGraph() override;

    /** Gives a band a new set at a rate; nothing changes when the five coefficients are the
        band's current ones or the index is not a band.
    */
    void setCoefficients (int bandIndex, double newSampleRate, const FilterDataObject::CoefficientSet& set);

    /** Appends a neutral band (H = 1) for the caller to fill. */
    void addBand();
    void clearBands();

    int getNumBands() const noexcept                    { return (int) bands.size(); }
    ResponseBand* getBand (int index) const noexcept;

    void setComplexDataUIBase (ComplexDataUIBase* newData) override;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;

    /** The y of a decibel value: 0 dB in the middle, `gainRange` on the first grid line. */
    float dbToY (double db) const;

    double getSampleRate() const noexcept               { return sampleRate; }

    /** Rebuilds the curve that `paint` draws (the same path that `getFilterPath` returns). */
    void updateFilterPath();
    const juce::Path& getFilterPath() const noexcept     { return filterPath; }
    const juce::Path& getGridPath() const noexcept       { return gridPath; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void changeListenerCallback (SafeChangeBroadcaster*) override {}

    //==============================================================================
    float gainRange = 18.0f;
    int tooltipMode = 0;
    int numHorizontalLines = 7;
    float lowFrequency = 20.0f;
    float highFrequency = 20000.0f;
    int drawType = Line;
    bool bypassed = false;
    bool showLines = true;
    bool useColourIds = false;

private:
    bool canDrawCurve() const;
    void buildFlatPath();
    void updateGridPath();
    double getProductMagnitude (double frequency) const;
    void appendDefaultBand();

    double sampleRate = 44100.0;
    FilterDataObject::Ptr filterData;
    std::vector<std::unique_ptr<ResponseBand>> bands;
    std::vector<const ResponseBand*> enabledBands;
    juce::Path gridPath, filterPath;
    int numFilters = 0;
    LookAndFeelMethods fallbackDrawing;

    JUCE_DECLARE_NON_COPYABLE (FilterGraph)
};

} // namespace quor
