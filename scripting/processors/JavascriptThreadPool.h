#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class MainController;

/** The controller's pool for script work. It owns the script lock, whose lock kind is
    `ScriptLock`. Owned by the controller; the accessors may be used from any thread.
*/
class JavascriptThreadPool
{
public:
    explicit JavascriptThreadPool (MainController* mc);
    ~JavascriptThreadPool();

    /** The script lock: a recursive critical section. */
    juce::CriticalSection& getLock() const noexcept   { return scriptLock; }

private:
    mutable juce::CriticalSection scriptLock;
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (JavascriptThreadPool)
};

} // namespace quor
