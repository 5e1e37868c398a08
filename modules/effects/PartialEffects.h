#pragma once

#include "core/effects/MasterEffectProcessor.h"
#include "core/effects/MonophonicEffectProcessor.h"
#include "core/effects/VoiceEffectProcessor.h"

#include <array>
#include <atomic>

namespace quor
{

/** The module part that the effect types share as far as their factory fixes them: construction,
    the internal chains as the first children, and plain attribute storage that the chains' value
    texts read. Each type's own attributes and processing belong to the effect modules; until
    then an effect passes its signal through unchanged and has no tail.

    Owned by an effect chain. Built on the message thread; attributes are atomic, so the audio
    thread may read and write them.
*/
template <class EffectBase>
class PartialEffect : public EffectBase
{
public:
    /** Attributes by index until the effect names its own; indices beyond are ignored. */
    static constexpr int maxPartialAttributes = 8;

    using EffectBase::EffectBase;

    ProcessorEditorBody* createEditor() override                { return nullptr; }

    float getAttribute (int index) const override
    {
        return juce::isPositiveAndBelow (index, maxPartialAttributes) ? attributes[(size_t) index].load() : 0.0f;
    }

    void setInternalAttribute (int index, float newValue) override
    {
        if (juce::isPositiveAndBelow (index, maxPartialAttributes))
            attributes[(size_t) index].store (newValue);
    }

    int getNumInternalChains() const override                   { return this->modChains.size(); }
    int getNumChildProcessors() const override                  { return this->modChains.size(); }

    Processor* getChildProcessor (int index) override
    {
        return juce::isPositiveAndBelow (index, this->modChains.size()) ? this->modChains[index].getChain() : nullptr;
    }

    const Processor* getChildProcessor (int index) const override
    {
        return const_cast<PartialEffect*> (this)->getChildProcessor (index);
    }

    bool hasTail() const override                               { return false; }

    /** The internal chain at `index`, which must exist. */
    ModulatorChain& getInternalChain (int index)                { return *this->modChains[index].getChain(); }

private:
    std::array<std::atomic<float>, maxPartialAttributes> attributes {};
};

/** A master effect that passes its signal through. Audio thread for `applyEffect`. */
class PartialMasterEffect : public PartialEffect<MasterEffectProcessor>
{
public:
    using PartialEffect<MasterEffectProcessor>::PartialEffect;

    void applyEffect (juce::AudioSampleBuffer&, int, int) override  {}
};

/** A monophonic effect that passes its signal through. Audio thread for `applyEffect`. */
class PartialMonophonicEffect : public PartialEffect<MonophonicEffectProcessor>
{
public:
    using PartialEffect<MonophonicEffectProcessor>::PartialEffect;

    void applyEffect (juce::AudioSampleBuffer&, int, int) override  {}
};

/** A voice effect that passes every voice and the summed signal through. Audio thread for the
    render calls.
*/
class PartialVoiceEffect : public PartialEffect<VoiceEffectProcessor>
{
public:
    using PartialEffect<VoiceEffectProcessor>::PartialEffect;

    void applyEffect (int, juce::AudioSampleBuffer&, int, int) override    {}
    void renderNextBlock (juce::AudioSampleBuffer&, int, int) override      {}
};

} // namespace quor
