#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class Processor;

/** The script module that owns script objects: mixed into the modules that run a script, beside
    their `Processor` base. Script objects keep it by weak reference, which empties when the
    module is deleted, so an object that outlives its module (in a `juce::var` the script still
    holds) never touches a dead module.

    Everything here is inline, so the script engine, which reaches modules only through this
    interface, links without the module tree.

    Owned by the module tree as part of its module. Built and destroyed on the message thread;
    weak references may be read on any thread that also keeps the module alive.
*/
class ProcessorWithScriptingContent
{
public:
    virtual ~ProcessorWithScriptingContent()
    {
        masterReference.clear();
    }

    /** This module as a module of the module tree: the module answers with itself. Script
        objects ask once, at construction.
    */
    virtual Processor* getAsProcessor() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithScriptingContent)
};

} // namespace quor
