#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Maps the framework's thread priorities, written on a scale of 0 (lowest) to 10 (highest),
    onto JUCE's priority classes.

    Every thread the framework starts names its priority on that scale ("Sample Loading Thread" 9,
    "Javascript Thread" 8, ...); this is the one place that decides what the numbers mean on the
    running platform. Pure function, callable from any thread.
*/
struct ThreadPriority
{
    static juce::Thread::Priority fromScale (int priority) noexcept
    {
        if (priority >= 10) return juce::Thread::Priority::highest;
        if (priority >= 8)  return juce::Thread::Priority::high;
        if (priority >= 4)  return juce::Thread::Priority::normal;
        if (priority >= 2)  return juce::Thread::Priority::low;

        return juce::Thread::Priority::background;
    }
};

} // namespace quor
