#pragma once

#include "core/controller/MainController.h"

namespace quor
{

/** The controller's sample-loading side. It owns the sample lock, whose lock kind is
    `SampleLock`. Owned by the controller; the accessors may be used from any thread.
*/
class MainController::SampleManager
{
public:
    explicit SampleManager (MainController* mc);
    ~SampleManager();

    juce::CriticalSection& getSampleLock() const noexcept   { return sampleLock; }

private:
    mutable juce::CriticalSection sampleLock;
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (SampleManager)
};

} // namespace quor
