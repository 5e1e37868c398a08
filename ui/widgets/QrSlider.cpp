#include "ui/widgets/QrSlider.h"

namespace quor
{

juce::String QrSlider::getFrequencyString (double frequency)
{
    if (frequency < 30.0)
        return juce::String (frequency, 1) + " Hz";

    if (frequency < 1000.0)
        return juce::String (juce::roundToInt (frequency)) + " Hz";

    return juce::String (frequency / 1000.0, 1) + " kHz";
}

} // namespace quor
