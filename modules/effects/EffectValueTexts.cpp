#include "modules/effects/EffectValueTexts.h"

#include "core/controller/BalanceHelpers.h"
#include "core/module_model/Processor.h"
#include "ui/complex_data/Table.h"
#include "ui/widgets/QrSlider.h"

#include <cmath>

namespace quor
{

EffectValueTexts::ValueText EffectValueTexts::bind (Processor& effect, EffectText text)
{
    return [weakEffect = juce::WeakReference<Processor> (&effect), text = std::move (text)] (float value)
    {
        if (auto* e = weakEffect.get())
            return text (*e, value);

        return Table::getDefaultTextValue (value);
    };
}

EffectValueTexts::ValueText EffectValueTexts::frequencyRange (Processor& effect, int lowerAttribute, int upperAttribute)
{
    return bind (effect, [lowerAttribute, upperAttribute] (const Processor& e, float v)
    {
        const auto lower = (double) e.getAttribute (lowerAttribute);
        const auto upper = (double) e.getAttribute (upperAttribute);
        return QrSlider::getFrequencyString ((upper - lower) * v + lower);
    });
}

EffectValueTexts::ValueText EffectValueTexts::frequencyFromTwenty (Processor& effect, int frequencyAttribute)
{
    return bind (effect, [frequencyAttribute] (const Processor& e, float v)
    {
        const auto frequency = (double) e.getAttribute (frequencyAttribute);
        return QrSlider::getFrequencyString ((frequency - 20.0) * v + 20.0);
    });
}

EffectValueTexts::ValueText EffectValueTexts::bipolarGain (Processor& effect, int gainAttribute)
{
    return bind (effect, [gainAttribute] (const Processor& e, float v)
    {
        // Adding zero turns a negative zero into a positive one, so the centre never reads "-0.0".
        return juce::String ((v - 0.5f) * 2.0f * e.getAttribute (gainAttribute) + 0.0f, 1) + " dB";
    });
}

EffectValueTexts::ValueText EffectValueTexts::gainInDecibels (Processor& effect, int gainAttribute)
{
    return bind (effect, [gainAttribute] (const Processor& e, float v)
    {
        const auto gainDb = e.getAttribute (gainAttribute);
        const auto gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        const auto level = v * gain;
        const auto db = level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
        return juce::String (db, 1) + " dB";
    });
}

EffectValueTexts::ValueText EffectValueTexts::stereoWidth (Processor& effect, int widthAttribute)
{
    return bind (effect, [widthAttribute] (const Processor& e, float v)
    {
        const auto width = e.getAttribute (widthAttribute) / 100.0f;
        return juce::String (juce::roundToInt (((width - 1.0f) * v + 1.0f) * 100.0f)) + "%";
    });
}

EffectValueTexts::ValueText EffectValueTexts::balance (Processor& effect, int balanceAttribute)
{
    return bind (effect, [balanceAttribute] (const Processor& e, float v)
    {
        return BalanceHelpers::getBalanceAsString (juce::roundToInt (v * e.getAttribute (balanceAttribute)));
    });
}

EffectValueTexts::ValueText EffectValueTexts::delayTime (Processor& effect, int delayAttribute)
{
    return bind (effect, [delayAttribute] (const Processor& e, float v)
    {
        return juce::String (juce::roundToInt (v * e.getAttribute (delayAttribute))) + " ms";
    });
}

} // namespace quor
