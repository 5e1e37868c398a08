#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quor
{

/** The script side of a module that runs a script: it compiles the script, keeps the result of
    the last script call and is what the script thread pool runs its tasks for.

    Mixed into script modules; the script thread pool holds it by weak reference. Its state is used
    on the scripting thread, under the controller's script lock.
*/
class JavascriptProcessor
{
public:
    virtual ~JavascriptProcessor();

    /** Starts compiling the script on the script thread pool and returns at once; the callback
        gets the result.
    */
    virtual void compileScript (const std::function<void (const juce::Result&)>& onCompiled = {})
    {
        juce::ignoreUnused (onCompiled);
    }

    /** The result of the last piece of script work run for this processor. */
    const juce::Result& getLastResult() const noexcept   { return lastResult; }
    void setLastResult (const juce::Result& r)           { lastResult = r; }

private:
    juce::Result lastResult = juce::Result::ok();

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptProcessor)
};

} // namespace quor
