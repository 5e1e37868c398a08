#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quor
{

class Processor;

/** The value texts that effects give their internal chains: a chain value v (0 to 1) shown in
    the unit of the parameter that the chain modulates, computed from the effect's attributes at
    the time the text is asked for.

    A text function holds its effect weakly and shows the default percentage text once the effect
    is gone, so a copy may outlive the effect. The functions allocate and are for the interface,
    never the audio thread.
*/
struct EffectValueTexts
{
    using ValueText = std::function<juce::String (float)>;
    using EffectText = std::function<juce::String (const Processor& effect, float value)>;

    /** The text of the effect's function while the effect lives, then the default text. */
    static ValueText bind (Processor& effect, EffectText text);

    /** The frequency (upper - lower) * v + lower in hertz, with lower and upper attributes of the
        effect.
    */
    static ValueText frequencyRange (Processor& effect, int lowerAttribute, int upperAttribute);

    /** The frequency (Frequency - 20) * v + 20, the frequency being an attribute in hertz. */
    static ValueText frequencyFromTwenty (Processor& effect, int frequencyAttribute);

    /** (v - 0.5) * 2 * gain in decibels, the gain being an attribute in decibels. */
    static ValueText bipolarGain (Processor& effect, int gainAttribute);

    /** The level of v times the attribute's gain (decibels) in decibels, at least -100. */
    static ValueText gainInDecibels (Processor& effect, int gainAttribute);

    /** The stereo width interpolated from 100% (v = 0) to the attribute's width in percent. */
    static ValueText stereoWidth (Processor& effect, int widthAttribute);

    /** The balance text of v times the attribute's balance (-100 to 100). */
    static ValueText balance (Processor& effect, int balanceAttribute);

    /** v times the attribute's delay time in milliseconds, as whole milliseconds. */
    static ValueText delayTime (Processor& effect, int delayAttribute);
};

} // namespace quor
