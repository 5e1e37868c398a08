#include "core/modulation/Modulator.h"

#include "ui/look_and_feel/PathFactory.h"

namespace quor
{

namespace
{
    const juce::Identifier intensityId ("Intensity");
    const juce::Identifier bipolarId ("Bipolar");
    const juce::Identifier monophonicId ("Monophonic");
    const juce::Identifier retriggerId ("Retrigger");

    constexpr float childAlphaFactor = 0.8f;

    void writeModulation (juce::ValueTree& v, const Modulation& m)
    {
        v.setProperty (intensityId, (double) m.getIntensity(), nullptr);

        if (m.getMode() != Modulation::GainMode)
            v.setProperty (bipolarId, m.isBipolar(), nullptr);
    }

    void readBipolar (const juce::ValueTree& v, Modulation& m)
    {
        if (m.getMode() != Modulation::GainMode)
            m.setIsBipolar ((bool) v.getProperty (bipolarId, m.getMode() != Modulation::OverrideMode));
    }

    void readIntensity (const juce::ValueTree& v, Modulation& m)
    {
        m.setIntensity ((float) (double) v.getProperty (intensityId, 1.0));
    }
}

//==============================================================================
Modulator::Modulator (MainController* mc, const juce::String& id, int voiceCount)
    : Processor (mc, id, voiceCount)
{
}

Modulator::~Modulator()
{
    masterReference.clear();
}

void Modulator::setColour (juce::Colour newColour)
{
    colour = newColour;

    const auto childAlpha = (juce::uint8) juce::jmin (255, juce::roundToInt (newColour.getAlpha() * childAlphaFactor));

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = dynamic_cast<Modulator*> (getChildProcessor (i)))
            child->setColour (newColour.withAlpha (childAlpha));
}

//==============================================================================
VoiceStartModulator::VoiceStartModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : Modulator (mc, id, voiceCount),
      VoiceModulation (voiceCount),
      voiceValues ((size_t) juce::jmax (0, voiceCount), 1.0f)
{
    initialiseModulation (m);
}

VoiceStartModulator::~VoiceStartModulator() = default;

juce::ValueTree VoiceStartModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    writeModulation (v, *this);
    return v;
}

void VoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);
    readBipolar (v, *this);
    readIntensity (v, *this);
}

juce::Path VoiceStartModulator::getSymbol() const
{
    return ChainBarPathFactory().createPath ("voice-start-modulator");
}

void VoiceStartModulator::handleQuorEvent (const QuorEvent& e)
{
    if (e.isNoteOn())
        unsavedValue = calculateVoiceStartValue (e);
}

float VoiceStartModulator::startVoice (int voiceIndex)
{
    const auto value = unsavedValue;

    if (juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()))
        voiceValues[(size_t) voiceIndex] = value;

    if (resetAfterStart)
        unsavedValue = -1.0f;

    return value;
}

void VoiceStartModulator::stopVoice (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()))
        voiceValues[(size_t) voiceIndex] = -1.0f;
}

float VoiceStartModulator::getVoiceStartValue (int voiceIndex) const noexcept
{
    return juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()) ? voiceValues[(size_t) voiceIndex] : 1.0f;
}

//==============================================================================
TimeVariantModulator::TimeVariantModulator (MainController* mc, const juce::String& id, Mode m)
    : Modulator (mc, id, 1)
{
    initialiseModulation (m);
    setDisplayValueOfModulation (m == PanMode ? 0.0f : 1.0f);
}

TimeVariantModulator::~TimeVariantModulator() = default;

juce::ValueTree TimeVariantModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    writeModulation (v, *this);
    return v;
}

void TimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);
    readIntensity (v, *this);
    readBipolar (v, *this);
}

void TimeVariantModulator::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    Modulator::prepareToPlay (newSampleRate, samplesPerBlock);
    prepareToModulate (newSampleRate, samplesPerBlock);
}

juce::Path TimeVariantModulator::getSymbol() const
{
    return ChainBarPathFactory().createPath ("time-variant-modulator");
}

//==============================================================================
EnvelopeModulator::EnvelopeModulator (MainController* mc, const juce::String& id, int voiceCount, Mode m)
    : Modulator (mc, id, voiceCount),
      VoiceModulation (voiceCount)
{
    initialiseModulation (m);
    setDisplayValueOfModulation (getNeutralValue (m));

    parameterNames.add (monophonicId);
    parameterNames.add (retriggerId);
    getDispatcher().setNumAttributes (2);
}

EnvelopeModulator::~EnvelopeModulator() = default;

void EnvelopeModulator::createStates()
{
    states.clear();

    for (int i = 0; i < getVoiceAmount(); ++i)
        states.add (createSubclassedState (i));

    monophonicState.reset (createSubclassedState (-1));
}

juce::ValueTree EnvelopeModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    v.setProperty (monophonicId, getAttribute (Monophonic), nullptr);
    v.setProperty (retriggerId, getAttribute (Retrigger), nullptr);

    if (getMode() != GainMode)
        v.setProperty (bipolarId, isBipolar(), nullptr);

    v.setProperty (intensityId, (double) getIntensity(), nullptr);
    return v;
}

void EnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);
    setInternalAttribute (Monophonic, (float) v.getProperty (monophonicId, false));
    setInternalAttribute (Retrigger, (float) v.getProperty (retriggerId, false));
    readBipolar (v, *this);
    readIntensity (v, *this);
}

float EnvelopeModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Monophonic: return monophonic.load() ? 1.0f : 0.0f;
        case Retrigger:  return retrigger.load() ? 1.0f : 0.0f;
        default:         return 0.0f;
    }
}

float EnvelopeModulator::getDefaultValue (int index) const
{
    return index == Retrigger ? 1.0f : 0.0f;
}

void EnvelopeModulator::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    Modulator::prepareToPlay (newSampleRate, samplesPerBlock);
    prepareToModulate (newSampleRate, samplesPerBlock);
    switchOffIntensitySmoothing();
}

juce::Path EnvelopeModulator::getSymbol() const
{
    return ChainBarPathFactory().createPath ("envelope");
}

void EnvelopeModulator::setInternalAttribute (int index, float newValue)
{
    const auto flag = newValue > 0.5f;

    if (index == Retrigger)
    {
        retrigger.store (flag);
    }
    else if (index == Monophonic)
    {
        monophonic.store (flag);

        // The owning chain files the envelope by this flag when it hears of the module's bypass
        // state; it must know at once, whether the flag changed or not.
        getDispatcher().getSlotSender (dispatch::library::Processor::bypassedSender)
            ->sendChangeMessage (0, dispatch::DispatchType::synchronous);
    }
}

void EnvelopeModulator::handleQuorEvent (const QuorEvent& e)
{
    if (monophonic.load())
    {
        if (e.getType() == QuorEvent::Type::AllNotesOff)
        {
            pressedKeys.reset();
            numPressedKeys = 0;
        }
        else if (e.isNoteOff())
        {
            const auto n = (size_t) (e.getNoteNumber() & 127);

            if (pressedKeys.test (n))
            {
                pressedKeys.reset (n);
                numPressedKeys = (juce::uint8) juce::jmax (0, numPressedKeys - 1);
            }
        }
        else if (e.isNoteOn())
        {
            const auto n = (size_t) (e.getNoteNumber() & 127);

            if (! pressedKeys.test (n))
            {
                pressedKeys.set (n);
                ++numPressedKeys;
            }
        }
    }

    if (e.getType() == QuorEvent::Type::AllNotesOff)
        allNotesOff();
}

bool EnvelopeModulator::appliesToCurrentVoice() const
{
    return monophonic.load() || getCurrentVoice() == getLastStartedVoice();
}

} // namespace quor
