#include "core/midi/MidiProcessor.h"

namespace quor
{

MidiProcessor::MidiProcessor (MainController* mc, const juce::String& id)
    : Processor (mc, id, 1)
{
}

MidiProcessor::~MidiProcessor()
{
    masterReference.clear();
    ownerSynth = nullptr;
}

juce::Colour MidiProcessor::getColour() const
{
    return juce::Colour (0xffc65638);
}

juce::Path MidiProcessor::getSymbol() const
{
    // A five-pin MIDI socket in the unit square.
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
    p.setUsingNonZeroWinding (false);
    p.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);

    constexpr float pinSize = 0.12f;
    const float pins[5][2] = { { 0.2f, 0.5f }, { 0.29f, 0.29f }, { 0.5f, 0.2f }, { 0.71f, 0.29f }, { 0.8f, 0.5f } };

    for (const auto& pin : pins)
        p.addEllipse (pin[0] - pinSize * 0.5f, pin[1] - pinSize * 0.5f, pinSize, pinSize);

    p.addRectangle (0.44f, 0.76f, 0.12f, 0.08f);
    return p;
}

void MidiProcessor::preprocessBuffer (EventBuffer&, int)
{
}

void MidiProcessor::setOwnerSynth (ModulatorSynth* synth)
{
    ownerSynth = synth;
}

} // namespace quor
