#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace quor
{

/** A display of one waveform that a module computes (an oscillator cycle, a shaped sine).

    It draws what its `Broadcaster` hands out; the broadcaster tells it to read again through
    `refresh`. Lives on the message thread.
*/
class WaveformComponent
{
public:
    class Broadcaster;

    virtual ~WaveformComponent() = default;

    /** Reads the source's waveform again. Message thread. */
    virtual void refresh() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformComponent)
};

//==============================================================================
/** The waveform source of a module, as a secondary base: it answers the table that waveform
    displays draw and refreshes the attached displays at most every 30 ms after the module flagged
    a change.

    Owned by its module. Displays are attached, refreshed and detached on the message thread;
    `triggerDisplayUpdate` may be called from any thread, the audio thread included, because it
    only sets an atomic flag.
*/
class WaveformComponent::Broadcaster
{
public:
    /** One table of values to draw: `numValues` values, each drawn times `normalisation`. */
    struct DisplayWaveform
    {
        const float* values = nullptr;
        int numValues = 0;
        float normalisation = 1.0f;
    };

    /** The timer that refreshes the displays of its broadcaster when a change is pending. */
    class Updater : private juce::Timer
    {
    public:
        static constexpr int intervalMs = 30;

        explicit Updater (Broadcaster& owner);
        ~Updater() override;

        /** Flags a refresh for the next tick; any thread. */
        void triggerUpdate() noexcept                           { pending.exchange (true); }
        bool isUpdatePending() const noexcept                   { return pending.load(); }

        void suspend();
        void resume();
        bool isRunning() const noexcept                         { return isTimerRunning(); }
        int getInterval() const noexcept                        { return getTimerInterval(); }

        /** What a tick does: refreshes the displays when a change is pending. Message thread. */
        void handlePendingUpdate();

    private:
        void timerCallback() override                           { handlePendingUpdate(); }

        Broadcaster& broadcaster;
        std::atomic<bool> pending { false };
    };

    Broadcaster();
    virtual ~Broadcaster();

    /** The table for the display of that index; the base has none. */
    virtual DisplayWaveform getDisplayWaveform (int displayIndex);
    virtual int getNumDisplayWaveforms() const                  { return 1; }

    /** The mapping that displays apply to every value before drawing it; the identity unless
        the module installs another.
    */
    void setDisplayValueConverter (std::function<float (float)> newConverter);
    float convertDisplayValue (float value) const               { return displayValueConverter (value); }

    void addDisplay (WaveformComponent* display);
    void removeDisplay (WaveformComponent* display);
    int getNumDisplays() const noexcept                         { return displays.size(); }

    /** Asks for a refresh of the attached displays at the next tick; any thread. */
    void triggerDisplayUpdate() noexcept                        { updater.triggerUpdate(); }

    /** Tells every display that is still alive to read again. Message thread. */
    void refreshDisplays();

    void suspendDisplayUpdates()                                { updater.suspend(); }
    void resumeDisplayUpdates()                                 { updater.resume(); }

    Updater& getUpdater() noexcept                              { return updater; }

private:
    std::function<float (float)> displayValueConverter = [] (float v) { return v; };
    juce::Array<juce::WeakReference<WaveformComponent>> displays;
    Updater updater { *this };

    JUCE_DECLARE_NON_COPYABLE (Broadcaster)
};

} // namespace quor
