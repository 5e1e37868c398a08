#pragma once

#include "scripting/engine/ApiClass.h"
#include "scripting/engine/ScriptingObject.h"

namespace quor
{

/** The base of script object values: an `ApiClass` that belongs to a script module and may carry
    an instance name (a module reference, for instance, names itself after its module).

    Lives as long as the `juce::var` values and syntax-tree nodes that hold it, possibly longer
    than its module; weak references empty when it is destroyed. Its methods run on whichever
    thread runs the script, the audio thread included; the defaults here never allocate or wait.
*/
class ConstScriptingObject : public ScriptingObject,
                             public ApiClass
{
public:
    ConstScriptingObject (ProcessorWithScriptingContent* p, int numConstants);
    ~ConstScriptingObject() override;

    /** The instance name when one is set, else the class name. */
    juce::Identifier getInstanceName() const override;

    /** True in references whose object was set and has since gone. */
    virtual bool objectDeleted() const;

    /** True in references whose object is present. */
    virtual bool objectExists() const;

    /** Told of a call site of one of the object's methods; returns whether it kept it. */
    virtual bool addLocationForFunctionCall (const juce::Identifier& method, const DebugableObjectBase::Location& location);

    /** Whether the object can be used: it exists and was not deleted. Reports nothing; callers act
        on the result alone.
    */
    bool checkValidObject() const;

protected:
    /** Set by derived objects; empty means the class name is shown. */
    juce::Identifier instanceName;

private:
    friend class juce::WeakReference<ConstScriptingObject, juce::ReferenceCountedObject>;
    juce::WeakReference<ConstScriptingObject, juce::ReferenceCountedObject>::Master masterReference;
};

} // namespace quor
