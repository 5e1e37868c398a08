#pragma once

#include "modules/effects/PartialEffects.h"

namespace quor
{

/** The effects that change level, stereo image and channel routing, as far as their factory
    fixes them: their internal chains with modes, settings and value texts, and their editor
    states. The processing itself belongs to the effect modules; until then they pass their
    signal through.

    Owned by an effect chain. Built on the message thread; the render calls run on the audio
    thread and never allocate or wait.
*/
class StereoEffect : public PartialVoiceEffect
{
public:
    enum Attributes
    {
        Pan = 0
    };

    /** The chain's steady ranges collapse to constants, and its voice values are its own copy
        (they include the monophonic values), so the effect may change them in place.
    */
    StereoEffect (MainController* mc, const juce::String& id, int numVoices);

    juce::Identifier getType() const override                   { return "StereoFX"; }
    juce::String getName() const override                       { return "Stereo FX"; }
    juce::String getDescription() const override                { return "Stereo FX"; }
};

/** Gain, delay, width and balance, each with a chain that the effect keeps at hand. */
class GainEffect : public PartialMasterEffect
{
public:
    enum InternalChains
    {
        GainChain = 0,
        DelayChain,
        WidthChain,
        BalanceChain
    };

    enum Attributes
    {
        Gain = 0,
        Delay = 1,
        Width = 2,
        Balance = 3
    };

    GainEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "SimpleGain"; }
    juce::String getName() const override                       { return "Simple Gain"; }
    juce::String getDescription() const override                { return "Simple Gain"; }

    ModulatorChain* getGainChain() const noexcept               { return gainChain; }
    ModulatorChain* getDelayChain() const noexcept              { return delayChain; }
    ModulatorChain* getWidthChain() const noexcept              { return widthChain; }
    ModulatorChain* getBalanceChain() const noexcept            { return balanceChain; }

private:
    ModulatorChain* gainChain = nullptr;
    ModulatorChain* delayChain = nullptr;
    ModulatorChain* widthChain = nullptr;
    ModulatorChain* balanceChain = nullptr;
};

/** Routes channels of its generator to other channels. */
class RouteEffect : public PartialMasterEffect
{
public:
    RouteEffect (MainController* mc, const juce::String& id);

    juce::Identifier getType() const override                   { return "RouteFX"; }
    juce::String getName() const override                       { return "Routing Matrix"; }
    juce::String getDescription() const override                { return "Routing Matrix"; }
};

} // namespace quor
