#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class Processor;
class ProcessorWithScriptingContent;

/** Ties a script object to the script module that created it, without keeping the module alive.

    Once the module is deleted both getters return null, so an object that a script still holds
    never hands out a dead module. Owned by the concrete script object; the getters may be called
    on any thread that runs the object's methods.
*/
class ScriptingObject
{
public:
    /** p may be null: an object that belongs to no module. */
    explicit ScriptingObject (ProcessorWithScriptingContent* p);
    virtual ~ScriptingObject();

    /** The module, or null when none was given or it has been deleted. */
    ProcessorWithScriptingContent* getScriptProcessor() const noexcept;

    /** The module as a module of the module tree, or null when none was given, it is not a
        `Processor`, or it has been deleted.
    */
    Processor* getProcessor() const noexcept;

private:
    juce::WeakReference<ProcessorWithScriptingContent> scriptProcessor;

    // Only valid while scriptProcessor is alive: the module's deletion does not clear it.
    Processor* processor = nullptr;
};

} // namespace quor
