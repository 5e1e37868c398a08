#pragma once

#include "core/module_model/Chain.h"
#include "core/module_model/ProcessorWithExternalData.h"
#include "core/module_model/SliderPackProcessor.h"
#include "modules/effects/PartialEffects.h"

#include <array>

namespace quor
{

/** The filter effects as far as their factory fixes them: their internal chains with modes and
    value texts, their data objects and editor states. Filtering itself belongs to the effect
    modules; until then they pass their signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class PolyFilterEffect : public PartialVoiceEffect,
                         public Chain::Handler::Listener
{
public:
    enum InternalChains
    {
        FrequencyChain = 0,
        GainChain,
        BipolarFrequencyChain,
        ResonanceChain
    };

    enum Attributes
    {
        Gain = 0,
        Frequency = 1
    };

    PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices);
    ~PolyFilterEffect() override;

    juce::Identifier getType() const override                   { return "PolyphonicFilter"; }
    juce::String getName() const override                       { return "Filter"; }
    juce::String getDescription() const override                { return "Filter"; }

    /** Told after every change of an internal chain; the filter's mode will follow it. Message
        thread.
    */
    void processorChanged (EventType t, Processor* p) override;
};

//==============================================================================
/** The slider-pack part of the harmonic filters: three slider packs (the band gains of the two
    ends of the cross-fade and the current mix), all created with the module. Message thread.
*/
class BaseHarmonicFilter : public SliderPackProcessor
{
public:
    static constexpr int numSliderPacks = 3;

    explicit BaseHarmonicFilter (MainController* mc);
    ~BaseHarmonicFilter() override;

    /** Re-reads the filter's own slider packs after one was replaced by a linked one. */
    void dataLinked (DataType type, int ownIndex) override;

    SliderPackData* getFilterSliderPack (int index) const noexcept  { return sliderPacks[(size_t) index].get(); }

private:
    void updateSliderPacks();

    std::array<SliderPackData::Ptr, numSliderPacks> sliderPacks;
};

/** The polyphonic harmonic filter, with its cross-fade chain. */
class HarmonicFilter : public PartialVoiceEffect,
                       public BaseHarmonicFilter
{
public:
    HarmonicFilter (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "HarmonicFilter"; }
    juce::String getName() const override                       { return "Harmonic Filter"; }
    juce::String getDescription() const override                { return "Harmonic Filter"; }
};

/** The harmonic filter on the summed signal, with its cross-fade chain. */
class HarmonicMonophonicFilter : public PartialMonophonicEffect,
                                 public BaseHarmonicFilter
{
public:
    HarmonicMonophonicFilter (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "HarmonicFilterMono"; }
    juce::String getName() const override                       { return "Harmonic Filter Monophonic"; }
    juce::String getDescription() const override                { return "Harmonic Filter Monophonic"; }
};

//==============================================================================
/** The parametric equaliser. Its one display buffer feeds the FFT display of the interface; its
    routing matrix takes any number of connections.
*/
class CurveEq : public PartialMasterEffect,
                public ProcessorWithStaticExternalData
{
public:
    /** The display policy that the curve's spectrum display asks for: the FFT analyser's. */
    static constexpr int fftDisplayClassIndex = 3001;

    CurveEq (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "CurveEq"; }
    juce::String getName() const override                       { return "Parametriq EQ"; }
    juce::String getDescription() const override                { return "Parametriq EQ"; }
};

} // namespace quor
