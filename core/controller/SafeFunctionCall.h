#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quor
{

class Processor;

/** A function to be run later on a module, holding the module only by weak reference.

    The work that the kill-state handler and the sample manager defer is queued as one of these:
    when its turn comes, a module that was deleted or marked for deletion meanwhile is not touched
    and the call reports why. Built on any thread; called on the thread that runs the deferred
    work (the sample loading or scripting thread).
*/
class SafeFunctionCall
{
public:
    enum class Status : int
    {
        OK = 0,              // the function ran and is done
        cancelled,           // the function asks the queue that runs it to stop for now
        moduleDeleted,       // the module was deleted before the call
        noModule             // no module was given, or it is marked for deletion
    };

    using Function = std::function<Status (Processor*)>;

    SafeFunctionCall() = default;
    SafeFunctionCall (Processor* module, Function f);

    /** Calls the function with the module, unless the module is missing, gone or marked for
        deletion.
    */
    Status call() const;

    /** The module, or null when none was given or it has been deleted. */
    Processor* getModule() const noexcept   { return module.get(); }

private:
    juce::WeakReference<Processor> module;
    Function function;
};

} // namespace quor
