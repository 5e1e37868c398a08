#include "modules/modulators/SimpleEnvelope.h"

#include <cmath>
#include <limits>

namespace quor
{

namespace
{
    const juce::Identifier attackId ("Attack");
    const juce::Identifier releaseId ("Release");
    const juce::Identifier linearModeId ("LinearMode");

    constexpr float defaultAttackMs = 5.0f;
    constexpr float defaultReleaseMs = 10.0f;

    // The exponential attack aims at 1.3 and the release at -0.0001, so that each curve crosses
    // its end point after exactly the stage time. The logarithms ln ((1 + r) / r) are fixed, so a
    // voice start costs one exponential at most.
    constexpr float attackOvershoot = 0.3f;
    constexpr float releaseOvershoot = 0.0001f;
    const float attackCurveLog = (float) std::log ((1.0 + attackOvershoot) / attackOvershoot);
    const float releaseCurveLog = (float) std::log ((1.0 + releaseOvershoot) / releaseOvershoot);

    /** Below this the exponential release counts as finished (-80 dB). */
    constexpr float releaseEndThreshold = 0.0001f;

    /** The stage time in samples. A module that is not prepared yet has no rate, and its
        stages are treated like stages of time 0 rather than run backwards.
    */
    float getStageLength (float timeMs, float sampleRate) noexcept
    {
        return timeMs / 1000.0f * sampleRate;
    }

    /** A stage of length 0 jumps to its end on the first sample. */
    float getLinearStep (float stageLength) noexcept
    {
        return stageLength > 0.0f ? 1.0f / stageLength : std::numeric_limits<float>::infinity();
    }

    struct ExponentialCurve
    {
        float coefficient;
        float offset;
    };

    /** value = value * coefficient + offset approaches `target`; a stage of length 0 lands on
        the target at once.
    */
    ExponentialCurve getExponentialCurve (float stageLength, float curveLog, float target) noexcept
    {
        const auto c = stageLength > 0.0f ? std::exp (-curveLog / stageLength) : 0.0f;
        return { c, (1.0f - c) * target };
    }
}

//==============================================================================
SimpleEnvelope::SimpleEnvelope (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : EnvelopeModulator (mc, id, voiceCount, m),
      attackChain (std::make_unique<ModulatorChain> (mc, "Attack Time Modulation", voiceCount, GainMode, this))
{
    parameterNames.add (attackId);
    parameterNames.add (releaseId);
    parameterNames.add (linearModeId);
    getDispatcher().setNumAttributes ((uint16_t) parameterNames.size());

    editorStateIdentifiers.add ("AttackChainShown");

    attackChain->setIsVoiceStartChain (true);
    attackChain->setColour (juce::Colour (0xffff0000));

    setInternalAttribute (Attack, defaultAttackMs);
    setInternalAttribute (Release, defaultReleaseMs);
    setInternalAttribute (LinearMode, 1.0f);

    createStates();
}

SimpleEnvelope::~SimpleEnvelope() = default;

EnvelopeModulator::ModulatorState* SimpleEnvelope::createSubclassedState (int voiceIndex) const
{
    return new SimpleEnvelopeState (voiceIndex);
}

SimpleEnvelope::SimpleEnvelopeState* SimpleEnvelope::getStateForVoice (int voiceIndex) const noexcept
{
    if (isMonophonic())
        return static_cast<SimpleEnvelopeState*> (monophonicState.get());

    return juce::isPositiveAndBelow (voiceIndex, states.size())
               ? static_cast<SimpleEnvelopeState*> (states.getUnchecked (voiceIndex))
               : nullptr;
}

//==============================================================================
juce::ValueTree SimpleEnvelope::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    v.setProperty (attackId, getAttribute (Attack), nullptr);
    v.setProperty (releaseId, getAttribute (Release), nullptr);
    v.setProperty (linearModeId, getAttribute (LinearMode), nullptr);
    return v;
}

void SimpleEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);
    setInternalAttribute (Attack, (float) v.getProperty (attackId, 0.0f));
    setInternalAttribute (Release, (float) v.getProperty (releaseId, 0.0f));
    linearMode.store ((bool) v.getProperty (linearModeId, true));
}

float SimpleEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Monophonic:
        case Retrigger:  return EnvelopeModulator::getAttribute (index);
        case Attack:     return attack.load();
        case Release:    return release.load();
        case LinearMode: return linearMode.load() ? 1.0f : 0.0f;
        default:         return -1.0f;
    }
}

float SimpleEnvelope::getDefaultValue (int index) const
{
    switch (index)
    {
        case Monophonic: return 0.0f;
        case Retrigger:  return 1.0f;
        case Attack:     return defaultAttackMs;
        case Release:    return defaultReleaseMs;
        case LinearMode: return 1.0f;
        default:         return -1.0f;
    }
}

void SimpleEnvelope::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (newSampleRate, samplesPerBlock);
    setInternalAttribute (Attack, attack.load());
    setInternalAttribute (Release, release.load());
    attackChain->prepareToPlay (newSampleRate, samplesPerBlock);
}

void SimpleEnvelope::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Monophonic:
        case Retrigger:
            EnvelopeModulator::setInternalAttribute (index, newValue);
            break;

        // The attack curve of a voice is computed when the voice starts.
        case Attack:
            attack.store (juce::jmax (0.0f, newValue));
            break;

        case Release:
            release.store (juce::jmax (0.0f, newValue));
            updateReleaseQuantities();
            break;

        case LinearMode:
            linearMode.store (newValue > 0.5f);
            updateReleaseQuantities();
            break;

        default:
            break;
    }
}

void SimpleEnvelope::updateReleaseQuantities() noexcept
{
    const auto length = getStageLength (release.load(), (float) getSampleRate());
    const auto curve = getExponentialCurve (length, releaseCurveLog, -releaseOvershoot);

    releaseStep.store (getLinearStep (length));
    releaseCoefficient.store (curve.coefficient);
    releaseOffset.store (curve.offset);
}

void SimpleEnvelope::handleQuorEvent (const QuorEvent& e)
{
    EnvelopeModulator::handleQuorEvent (e);

    if (attackChain->isBypassed())
        return;

    bool hasModulators = false;

    {
        const ModulatorChain::ActiveListsReader active (*attackChain);
        hasModulators = active->hasActiveMods();
    }

    if (hasModulators)
        attackChain->handleQuorEvent (e);
}

//==============================================================================
bool SimpleEnvelope::isPlaying (int voiceIndex) const
{
    if (isMonophonic())
        return true;

    const auto* s = getStateForVoice (voiceIndex);
    return s != nullptr && s->state != IDLE;
}

void SimpleEnvelope::reset (int voiceIndex)
{
    if (isMonophonic())
        return;

    if (auto* s = getStateForVoice (voiceIndex))
    {
        s->state = IDLE;
        s->value = 0.0f;
    }
}

float SimpleEnvelope::startVoice (int voiceIndex)
{
    auto* s = getStateForVoice (voiceIndex);

    if (s == nullptr)
        return 0.0f;

    const auto mono = isMonophonic();

    if (mono)
    {
        // Legato: a key pressed while another is held continues the running envelope.
        if (! shouldRetrigger() && getNumPressedKeys() != 1)
            return s->value;
    }
    else if (s->state != IDLE)
    {
        reset (voiceIndex);
    }

    auto scale = 1.0f;

    if (! attackChain->isBypassed())
    {
        bool hasModulators = false;

        {
            const ModulatorChain::ActiveListsReader active (*attackChain);
            hasModulators = active->hasActiveMods();
        }

        if (hasModulators)
        {
            attackChain->startVoice (voiceIndex);
            scale = attackChain->getConstantVoiceValue (voiceIndex);
        }
    }

    const auto attackTime = scale * attack.load();
    const auto length = getStageLength (attackTime, (float) getSampleRate());

    // Both curves, so that a change of LinearMode during the attack leaves an attack that ends.
    const auto curve = getExponentialCurve (length, attackCurveLog, 1.0f + attackOvershoot);
    s->linearAttackStep = getLinearStep (length);
    s->attackCoefficient = curve.coefficient;
    s->attackOffset = curve.offset;

    // The value stays: a retriggered monophonic envelope rises from where it is, a polyphonic
    // voice from the 0 of its reset or idle state.
    s->state = (mono && shouldRetrigger()) ? RETRIGGER : ATTACK;

    return attackTime > 0.0f ? 0.0f : 1.0f;
}

void SimpleEnvelope::stopVoice (int voiceIndex)
{
    if (isMonophonic())
    {
        if (getNumPressedKeys() == 0)
            static_cast<SimpleEnvelopeState*> (monophonicState.get())->state = RELEASE;

        return;
    }

    if (auto* s = getStateForVoice (voiceIndex))
        s->state = RELEASE;
}

//==============================================================================
void SimpleEnvelope::calculateBlock (int startSample, int numSamples)
{
    auto* out = internalBuffer.getWritePointer (0) + startSample;
    auto* s = getStateForVoice (getCurrentVoice());

    if (s == nullptr || s->state == IDLE)
    {
        juce::FloatVectorOperations::fill (out, 0.0f, numSamples);
        return;
    }

    if (s->state == SUSTAIN)
    {
        juce::FloatVectorOperations::fill (out, 1.0f, numSamples);
        return;
    }

    const auto linear = linearMode.load();
    auto value = s->value;
    auto state = s->state == RETRIGGER ? (int) ATTACK : s->state;
    int i = 0;

    if (state == ATTACK)
    {
        if (linear)
        {
            const auto step = s->linearAttackStep;

            for (; i < numSamples; ++i)
            {
                value += step;

                if (value >= 1.0f)
                {
                    value = 1.0f;
                    state = SUSTAIN;
                    break;
                }

                out[i] = value;
            }
        }
        else
        {
            const auto c = s->attackCoefficient;
            const auto offset = s->attackOffset;

            for (; i < numSamples; ++i)
            {
                value = value * c + offset;

                if (value >= 1.0f)
                {
                    value = 1.0f;
                    state = SUSTAIN;
                    break;
                }

                out[i] = value;
            }
        }
    }
    else if (state == RELEASE)
    {
        if (linear)
        {
            const auto step = releaseStep.load();

            for (; i < numSamples; ++i)
            {
                value -= step;

                if (value <= 0.0f)
                {
                    value = 0.0f;
                    state = IDLE;
                    break;
                }

                out[i] = value;
            }
        }
        else
        {
            const auto c = releaseCoefficient.load();
            const auto offset = releaseOffset.load();

            for (; i < numSamples; ++i)
            {
                value = value * c + offset;

                if (value <= releaseEndThreshold)
                {
                    value = 0.0f;
                    state = IDLE;
                    break;
                }

                out[i] = value;
            }
        }
    }

    s->value = value;
    s->state = state;

    // A stage that ended inside the block holds its end value for the rest of it.
    if (i < numSamples)
        juce::FloatVectorOperations::fill (out + i, value, numSamples - i);
}

} // namespace quor
