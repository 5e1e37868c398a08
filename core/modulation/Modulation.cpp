#include "core/modulation/Modulation.h"

#include "core/module_model/Processor.h"

#include <cmath>

namespace quor
{

namespace
{
    constexpr double intensityRampSeconds = 0.05;
    constexpr float pitchLineTolerance = 0.0003f;
}

//==============================================================================
Modulation::Modulation (Mode m)
{
    initialiseModulation (m);
}

Modulation::~Modulation() = default;

void Modulation::initialiseModulation (Mode m) noexcept
{
    mode.store (m);
    intensity.store (m == PitchMode ? 0.0f : 1.0f);
    bipolar.store (m == PitchMode || m == PanMode);

    // A new modulator applies its intensity from its first block instead of fading in from 0.
    smoother.current = smoother.target = intensity.load();
    modeBroadcaster.sendMessage (juce::dontSendNotification, (int) m);
    intensityBroadcaster.sendMessage (juce::dontSendNotification, intensity.load());
}

void Modulation::setMode (Mode newMode, juce::NotificationType n)
{
    mode.store (newMode);
    modeBroadcaster.sendMessage (n, (int) newMode);
}

void Modulation::setIntensity (float newIntensity)
{
    intensity.store (newIntensity);
    intensityBroadcaster.sendMessage (juce::sendNotificationAsync, newIntensity);
}

//==============================================================================
VoiceModulation::VoiceModulation (int voiceCount)
    : voiceAmount (voiceCount)
{
}

VoiceModulation::~VoiceModulation() = default;

void VoiceModulation::allNotesOff()
{
    for (int i = 0; i < voiceAmount; ++i)
        stopVoice (i);
}

//==============================================================================
TimeModulation::TimeModulation()
    : internalBuffer (1, 0)
{
}

TimeModulation::~TimeModulation() = default;

void TimeModulation::prepareToModulate (double newSampleRate, int)
{
    modulationSampleRate.store (newSampleRate);

    const auto n = (int) std::floor (intensityRampSeconds * newSampleRate);
    const auto previous = smoother.numSteps.exchange (n);

    // The audio thread starts the ramp (or jumps, for n <= 0) at its next block.
    if (n != previous || n <= 0)
        smoother.restartRamp.store (true);
}

bool TimeModulation::isInitialized() const
{
    auto* p = const_cast<TimeModulation*> (this)->getProcessor();
    return p != nullptr && p->getSampleRate() != -1.0;
}

void TimeModulation::switchOffIntensitySmoothing() noexcept
{
    smoother.numSteps.store (0);
    smoother.restartRamp.store (true);
}

void TimeModulation::setScratchBuffer (float* data, int numSamples) noexcept
{
    float* channels[1] = { data };
    internalBuffer.setDataToReferTo (channels, 1, numSamples);
}

void TimeModulation::updateRampTarget() noexcept
{
    const auto newTarget = getIntensity();
    const auto restart = smoother.restartRamp.exchange (false);

    if (! restart && newTarget == smoother.target)
        return;

    smoother.target = newTarget;
    const auto n = smoother.numSteps.load();

    if (n <= 0)
    {
        smoother.current = newTarget;
        smoother.countdown = 0;
        smoother.step = 0.0f;
        return;
    }

    smoother.countdown = n;
    smoother.step = (newTarget - smoother.current) / (float) n;
}

float TimeModulation::nextIntensity() noexcept
{
    if (smoother.countdown <= 0)
        return smoother.target;

    --smoother.countdown;
    smoother.current = smoother.countdown == 0 ? smoother.target : smoother.current + smoother.step;
    return smoother.current;
}

void TimeModulation::applyTimeModulation (float* destination, int startSample, int numSamples) noexcept
{
    updateRampTarget();

    auto* x = internalBuffer.getWritePointer (0) + startSample;
    auto* d = destination + startSample;
    const auto m = getMode();
    const auto isRamping = smoother.countdown > 0;
    const auto fixedIntensity = smoother.target;
    const auto bipolarValues = isBipolar();

    auto intensityAt = [&] { return isRamping ? nextIntensity() : fixedIntensity; };

    switch (m)
    {
        case GainMode:
            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = intensityAt();
                d[i] *= x[i] * in + (1.0f - in);
            }
            break;

        case PitchMode:
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = intensityAt();
                x[i] = bipolarValues ? (2.0f * x[i] - 1.0f) * in : x[i] * in;
            }

            if (numSamples == 1)
            {
                x[0] = std::exp2 (x[0]);
            }
            else if (numSamples > 1)
            {
                // A straight line between the block's end factors instead of 2^x per sample.
                const auto a = std::exp2 (x[0]);
                const auto z = std::exp2 (x[numSamples - 1]);

                if (std::abs (z - a) < pitchLineTolerance)
                {
                    juce::FloatVectorOperations::fill (x, (a + z) * 0.5f, numSamples);
                }
                else
                {
                    const auto delta = (z - a) / (float) numSamples;

                    for (int i = 0; i < numSamples; ++i)
                        x[i] = a + (float) i * delta;
                }
            }

            juce::FloatVectorOperations::multiply (d, x, numSamples);
            break;
        }

        case PanMode:
            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = intensityAt();
                d[i] += bipolarValues ? (2.0f * x[i] - 1.0f) * in : x[i] * in;
            }
            break;

        case OverrideMode:
            if (bipolarValues)
            {
                juce::FloatVectorOperations::copy (d, x, numSamples);

                for (int i = 0; isRamping && i < numSamples; ++i)
                    nextIntensity();
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto in = intensityAt();
                    d[i] *= x[i] * in + (1.0f - in);
                }
            }
            break;

        default:
            break;
    }
}

} // namespace quor
