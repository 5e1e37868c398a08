#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

/** The framework's slider, and the value texts that modules show for their modulated
    parameters. The texts may be made on any thread; the slider itself lives on the message
    thread.
*/
class QrSlider : public juce::Slider
{
public:
    QrSlider() = default;

    /** Below 30 Hz with one decimal place, below 1 kHz as whole hertz, above in kilohertz with
        one decimal place: "12.5 Hz", "440 Hz", "2.5 kHz".
    */
    static juce::String getFrequencyString (double frequency);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QrSlider)
};

} // namespace quor
