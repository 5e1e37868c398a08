#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** What an audio-thread guard asks of the object that knows whether audio is running.

    A guard placed in code that must not run on the audio thread (module insertion and deletion,
    value-tree work, sample creation, iterator creation, script compilation) asks its handler
    whether audio is running and hands it the kind of operation it caught. Operation kinds below
    7 are the guard's own; the framework's kinds start at 7.

    The kill-state handler implements it, one per controller. All three operations may be called
    from any thread.
*/
class AudioGuardHandler
{
public:
    virtual ~AudioGuardHandler() = default;

    virtual bool isAudioRunning() const = 0;
    virtual void onIllegalOperation (int operationType) = 0;
    virtual juce::String getOperationName (int operationType) const = 0;
};

} // namespace quor
