#pragma once

#include <juce_events/juce_events.h>

namespace quor
{

/** Runs a long task on a background thread while a progress window blocks the interface. */
class ThreadWithQuasiModalProgressWindow
{
public:
    /** Mixed into the main controller: the place where a running task's progress window is
        shown from. It delays showing the window by a timer so that short tasks show none.
        Message thread only.
    */
    class Holder
    {
    public:
        Holder();
        virtual ~Holder();

    private:
        struct WindowUpdater : public juce::AsyncUpdater
        {
            void handleAsyncUpdate() override {}
        };

        struct WindowDelayer : public juce::Timer
        {
            void timerCallback() override     { stopTimer(); }
        };

        WindowUpdater windowUpdater;
        WindowDelayer windowDelayer;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };
};

} // namespace quor
