#pragma once

#include "core/module_model/LookupTableProcessor.h"
#include "core/module_model/ProcessorWithExternalData.h"
#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The effects that shape or compress the waveform, as far as their factory fixes them:
    internal chains with their settings, data objects and editor states. The shaping itself
    belongs to the effect modules; until then they pass their signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class SaturatorEffect : public PartialMasterEffect
{
public:
    /** The saturation chain offers only time-variant modulators; its steady ranges collapse to
        constants and its values are its own copy, which the effect may change in place.
    */
    SaturatorEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Saturator"; }
    juce::String getName() const override                       { return "Saturator"; }
    juce::String getDescription() const override                { return "Saturator"; }

    ModulatorChain* getSaturationChain() const noexcept         { return saturationChain; }

private:
    ModulatorChain* saturationChain = nullptr;
};

/** The waveshaper; its one table holds the shaping curve. */
class ShapeFX : public PartialMasterEffect,
                public LookupTableProcessor
{
public:
    ShapeFX (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "ShapeFX"; }
    juce::String getName() const override                       { return "Shape FX"; }
    juce::String getDescription() const override                { return "Shape FX"; }
};

/** The polyphonic waveshaper with a drive chain; two tables hold its curves and one display
    buffer its waveform.
*/
class PolyshapeFX : public PartialVoiceEffect,
                    public ProcessorWithStaticExternalData
{
public:
    static constexpr int numTables = 2;

    PolyshapeFX (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "PolyshapeFX"; }
    juce::String getName() const override                       { return "Polyshape FX"; }
    juce::String getDescription() const override                { return "Polyshape FX"; }
};

class DynamicsEffect : public PartialMasterEffect
{
public:
    DynamicsEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "Dynamics"; }
    juce::String getName() const override                       { return "Dynamics"; }
    juce::String getDescription() const override                { return "Dynamics"; }
};

} // namespace quor
