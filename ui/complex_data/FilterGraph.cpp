#include "ui/complex_data/FilterGraph.h"

#include "core/globals/GlobalTypefaces.h"
#include "ui/complex_data/DefaultPathStyle.h"

#include <cmath>

namespace quor
{

namespace
{
    // Far beyond any drawn range, so that a zero or overflowing response stays a finite number.
    constexpr double maxDecibels = 1000.0;

    double toDecibels (double magnitude)
    {
        if (std::isnan (magnitude))
            return 0.0;

        if (magnitude <= 0.0)
            return -maxDecibels;

        return juce::jlimit (-maxDecibels, maxDecibels, 20.0 * std::log10 (magnitude));
    }
}

//==============================================================================
std::complex<double> FilterGraph::ResponseBand::evaluate (double frequency) const
{
    const auto omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto zInverse = std::polar (1.0, -omega);

    auto sum = [&] (const std::vector<double>& terms)
    {
        std::complex<double> result, power (1.0);

        for (auto t : terms)
        {
            result += t * power;
            power *= zInverse;
        }

        return result;
    };

    return sum (numerator) / sum (denominator);
}

double FilterGraph::ResponseBand::callResponseFunction (bool magnitude, double frequency) const
{
    auto* object = coefficientSet.responseObject != nullptr
                       ? coefficientSet.responseObject
                       : const_cast<FilterDataObject::CoefficientSet*> (&coefficientSet);

    return coefficientSet.responseFunction (object, magnitude, frequency / sampleRate);
}

double FilterGraph::ResponseBand::getMagnitude (double frequency) const
{
    if (coefficientSet.responseFunction != nullptr)
        return callResponseFunction (true, frequency) * gain;

    return std::pow (std::abs (evaluate (frequency)), numStages) * gain;
}

double FilterGraph::ResponseBand::getPhase (double frequency) const
{
    if (coefficientSet.responseFunction != nullptr)
        return callResponseFunction (false, frequency);

    return std::arg (evaluate (frequency));
}

void FilterGraph::ResponseBand::setCoefficientSet (const FilterDataObject::CoefficientSet& s)
{
    const auto* c = s.coefficients.coefficients;
    numerator = { c[0], c[1], c[2] };
    denominator = { 1.0, c[3], c[4] };
    numStages = s.numStages;
    coefficientSet = s;
    gain = 1.0;
}

//==============================================================================
void FilterGraph::LookAndFeelMethods::fillGraphBackground (juce::Graphics& g, FilterGraph& graph)
{
    if (graph.useColourIds)
    {
        g.fillAll (graph.findColour (bgColour));
        return;
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff444444), 0.0f, 0.0f,
                                             juce::Colour (0xff222222), 0.0f, (float) graph.getHeight(), false));
    g.fillAll();
    g.setColour (juce::Colour (0x66d3d3d3));
    g.drawRect (graph.getLocalBounds(), 1);
}

void FilterGraph::LookAndFeelMethods::drawResponseCurve (juce::Graphics& g, FilterGraph& graph, const juce::Path& path)
{
    if (! graph.useColourIds)
    {
        drawDefaultPathStyle (g, path);
        return;
    }

    g.setColour (graph.findColour (pathFillColour));
    g.fillPath (path);
    g.setColour (graph.findColour (pathOutlineColour));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void FilterGraph::LookAndFeelMethods::drawGrid (juce::Graphics& g, FilterGraph& graph, const juce::Path& grid)
{
    const auto w = graph.getWidth();
    const auto h = graph.getHeight();
    const auto text = juce::String (graph.gainRange, 1) + "dB";

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x22));
    g.setFont (juce::Font (juce::Typeface::Ptr (GlobalTypefaces::getSharedTypeface (GlobalTypefaces::Face::regular)))
                   .withHeight (13.0f));

    auto area = juce::Rectangle<int> (4, 4, juce::jmax (0, juce::jmin (w, 300) - 8), juce::jmax (0, h - 8));
    const auto top = area.removeFromTop (juce::jmin (h - 8, 18));
    const auto bottom = area.removeFromBottom (juce::jmin (area.getHeight(), 18));

    g.drawText (text, top, juce::Justification::centredLeft);
    g.drawText ("-" + text, bottom, juce::Justification::centredLeft);

    g.strokePath (grid, juce::PathStrokeType (0.5f));
}

//==============================================================================
FilterGraph::FilterGraph (int numFiltersToShow)
    : numFilters (numFiltersToShow)
{
    setColour (bgColour, juce::Colour (0xff333333));
    setColour (pathOutlineColour, juce::Colours::white);
    setColour (pathFillColour, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    setColour (extraColour1, juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    setColour (extraColour2, juce::Colours::white);

    setOpaque (true);
    setSize (500, 300);
    setSpecialLookAndFeel (new DefaultLookAndFeel(), true);
}

FilterGraph::~FilterGraph() = default;

FilterGraph::ResponseBand* FilterGraph::getBand (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) bands.size()) ? bands[(size_t) index].get() : nullptr;
}

void FilterGraph::appendDefaultBand()
{
    bands.push_back (std::make_unique<ResponseBand>());
    enabledBands.reserve (bands.size());
}

void FilterGraph::addBand()
{
    appendDefaultBand();
    auto& b = *bands.back();
    b.numerator = { 1.0, 0.0, 0.0 };
    b.denominator = { 1.0, 0.0, 0.0 };
    numFilters = (int) bands.size();
}

void FilterGraph::clearBands()
{
    bands.clear();
    numFilters = 0;
}

void FilterGraph::setCoefficients (int bandIndex, double newSampleRate, const FilterDataObject::CoefficientSet& set)
{
    auto* band = getBand (bandIndex);

    if (band == nullptr || band->coefficientSet.hasSameCoefficients (set))
        return;

    band->sampleRate = newSampleRate;
    band->setCoefficientSet (set);
    sampleRate = newSampleRate;
    repaint();
}

void FilterGraph::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (filterData != nullptr)
        filterData->getUpdater().removeEventListener (this);

    clearBands();
    repaint();

    filterData = dynamic_cast<FilterDataObject*> (newData);

    if (filterData != nullptr)
    {
        numFilters = filterData->getNumCoefficientSets();
        const auto rate = filterData->getSampleRate();

        for (int i = 0; i < numFilters; ++i)
        {
            appendDefaultBand();

            if (rate > 0.0)
                bands.back()->sampleRate = rate;

            bands.back()->setCoefficientSet (filterData->getCoefficientSet (i));
        }

        filterData->getUpdater().addEventListener (this);
    }

    repaint();
}

void FilterGraph::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex || filterData == nullptr)
        return;

    if (filterData->getNumCoefficientSets() != numFilters)
    {
        clearBands();
        repaint();

        while ((int) bands.size() < filterData->getNumCoefficientSets())
            appendDefaultBand();

        numFilters = (int) bands.size();
    }

    // Bands evaluate at the rate the nodes publish at; until one is known they keep theirs.
    const auto rate = filterData->getSampleRate();

    for (int i = 0; i < filterData->getNumCoefficientSets(); ++i)
    {
        const auto set = filterData->getCoefficientSet (i);

        if (auto* band = getBand (i))
        {
            band->enabled = ! set.isEmpty();

            if (rate > 0.0)
                band->sampleRate = rate;

            band->setCoefficientSet (set);
        }
    }

    sampleRate = rate;
    repaint();
}

//==============================================================================
float FilterGraph::frequencyToX (float frequency) const
{
    return std::log (frequency / lowFrequency) / std::log (highFrequency / lowFrequency)
             * ((float) getWidth() - 5.0f) + 2.5f;
}

float FilterGraph::xToFrequency (float x) const
{
    return lowFrequency * std::pow (highFrequency / lowFrequency, (x - 2.5f) / ((float) getWidth() - 5.0f));
}

float FilterGraph::dbToY (double db) const
{
    const auto h = (float) getHeight();
    const auto scale = (h / 2.0f - (h - 5.0f) / (float) (numHorizontalLines + 1) - 2.5f) / gainRange;
    return h / 2.0f - (float) db * scale;
}

bool FilterGraph::canDrawCurve() const
{
    // Anything that would turn the axis mappings into divisions by zero or non-numbers.
    return getWidth() > 5 && getHeight() > 5 && numHorizontalLines >= 0
        && std::isfinite (gainRange) && gainRange > 0.0f
        && std::isfinite (lowFrequency) && lowFrequency > 0.0f
        && std::isfinite (highFrequency) && highFrequency > lowFrequency
        && std::isfinite (dbToY (gainRange));
}

double FilterGraph::getProductMagnitude (double frequency) const
{
    auto product = 1.0;

    for (auto* b : enabledBands)
        product *= b->getMagnitude (frequency);

    return product;
}

void FilterGraph::buildFlatPath()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    switch (drawType)
    {
        case Compact:
            filterPath.startNewSubPath (0.0f, h);
            filterPath.lineTo (0.0f, h / 2.0f);
            filterPath.lineTo (w, h / 2.0f);
            filterPath.lineTo (w, h);
            filterPath.closeSubPath();
            break;

        case Filled:
            filterPath.startNewSubPath (-1.0f, h + 1.0f);
            filterPath.lineTo (-1.0f, h / 2.0f);
            filterPath.lineTo (w + 1.0f, h / 2.0f);
            filterPath.lineTo (w + 1.0f, h + 1.0f);
            filterPath.closeSubPath();
            break;

        default:
            filterPath.startNewSubPath (-3.0f, h / 2.0f);
            filterPath.lineTo (w + 3.0f, h / 2.0f);
            break;
    }
}

void FilterGraph::updateFilterPath()
{
    filterPath.clear();
    enabledBands.clear();

    for (int i = 0; i < juce::jmin (numFilters, (int) bands.size()); ++i)
        if (bands[(size_t) i]->enabled)
            enabledBands.push_back (bands[(size_t) i].get());

    if (enabledBands.empty() || bypassed || ! canDrawCurve())
    {
        buildFlatPath();
        return;
    }

    if (enabledBands.front()->getMagnitude (lowFrequency) == 0.0)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto lastY = dbToY (toDecibels (getProductMagnitude (lowFrequency)));

    switch (drawType)
    {
        case Filled:    filterPath.startNewSubPath (-1.0f, h + 1.0f); filterPath.lineTo (-1.0f, lastY); break;
        case Compact:   filterPath.startNewSubPath (0.0f, h); break;
        default:        filterPath.startNewSubPath (-3.0f, h / 2.0f); break;
    }

    for (int x = 0; x < getWidth(); ++x)
    {
        lastY = dbToY (toDecibels (getProductMagnitude (xToFrequency ((float) x))));
        filterPath.lineTo ((float) x, lastY);
    }

    switch (drawType)
    {
        case Filled:
            filterPath.lineTo (w + 1.0f, lastY);
            filterPath.lineTo (w + 1.0f, h + 1.0f);
            filterPath.closeSubPath();
            break;

        case Compact:
            filterPath.lineTo (w, h);
            filterPath.closeSubPath();
            break;

        default:
            filterPath.lineTo (w + 3.0f, h / 2.0f);
            break;
    }
}

void FilterGraph::updateGridPath()
{
    gridPath.clear();

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (int k = 1; k <= numHorizontalLines; ++k)
    {
        const auto y = (float) k * (h - 5.0f) / (float) (numHorizontalLines + 1) + 2.5f;
        gridPath.startNewSubPath (0.0f, y);
        gridPath.lineTo (w, y);
    }

    if (! (lowFrequency > 0.0f && highFrequency > lowFrequency && std::isfinite (highFrequency)))
        return;

    const auto decade = std::pow (10.0f, std::floor (std::log10 (lowFrequency)));

    for (auto f = (std::floor (lowFrequency / decade) + 1.0f) * decade; f < highFrequency;
         f += std::pow (10.0f, std::floor (std::log10 (f))))
    {
        const auto x = frequencyToX (f);
        gridPath.startNewSubPath (x, 2.5f);
        gridPath.lineTo (x, h - 2.5f);
    }
}

void FilterGraph::paint (juce::Graphics& g)
{
    if (drawType == Compact)
    {
        g.fillAll (juce::Colour (0xff111111));
        updateFilterPath();

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0xaa), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha ((juce::uint8) 0x55), 0.0f,
                                                 (float) getHeight(), false));
        g.fillPath (filterPath);
        g.drawRect (getLocalBounds(), 1);
        return;
    }

    auto* drawing = dynamic_cast<LookAndFeelMethods*> (getSpecialLookAndFeel());

    if (drawing == nullptr)
        drawing = &fallbackDrawing;

    drawing->fillGraphBackground (g, *this);

    if (showLines)
    {
        updateGridPath();
        drawing->drawGrid (g, *this, gridPath);
    }

    updateFilterPath();
    drawing->drawResponseCurve (g, *this, filterPath);
}

void FilterGraph::mouseMove (const juce::MouseEvent& e)
{
    if (drawType == Compact)
        return;

    const auto f = (double) xToFrequency (e.position.x);

    if (bands.empty())
        return;

    const auto n = juce::jmin (numFilters, (int) bands.size());
    const auto prefix = juce::String (f, 1) + "Hz, ";

    if (tooltipMode == 0)
    {
        auto product = 1.0;

        for (int i = 0; i < n; ++i)
            product *= bands[(size_t) i]->getMagnitude (f);

        setTooltip (prefix + juce::String (toDecibels (product), 1) + "dB");
    }
    else if (tooltipMode == 1)
    {
        auto sum = 0.0;

        for (int i = 0; i < n; ++i)
            sum += bands[(size_t) i]->getPhase (f);

        setTooltip (prefix + juce::String (sum / juce::MathConstants<double>::pi, 2)
                    + juce::String (juce::CharPointer_UTF8 ("\xcf\x80")) + "rad");
    }
}

} // namespace quor
