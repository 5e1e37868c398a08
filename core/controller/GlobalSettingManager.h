#pragma once

#include <atomic>

namespace quor
{

/** The per-user settings of a plug-in instance that are not part of its preset.

    A base of the frontend processor, beside the main controller; other code reaches it by casting
    the main controller to it and treats a controller without it as having the defaults. The
    settings are written on the message thread and may be read from any thread.
*/
class GlobalSettingManager
{
public:
    virtual ~GlobalSettingManager() = default;

    /** Scales the voice limit of samplers and synthesisers: 2, 4 and 8 divide limits above 8 by
        that value, any other value leaves them.
    */
    int getVoiceAmountMultiplier() const noexcept           { return voiceAmountMultiplier.load(); }
    void setVoiceAmountMultiplier (int newMultiplier) noexcept { voiceAmountMultiplier.store (newMultiplier); }

    /** A tempo chosen by the end user, in beats per minute, that overrides the host's; -1 when
        none is chosen. The block processing reads it on the audio thread.
    */
    double getGlobalTempo() const noexcept                  { return globalTempo.load(); }
    void setGlobalTempo (double newTempo) noexcept          { globalTempo.store (newTempo); }

    /** What the main controller binds when it is prepared, so that it reads the value without
        casting on every block.
    */
    const std::atomic<double>& getGlobalTempoValue() const noexcept { return globalTempo; }

private:
    std::atomic<int> voiceAmountMultiplier { 2 };
    std::atomic<double> globalTempo { -1.0 };
};

} // namespace quor
