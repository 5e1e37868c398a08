#include "scripting/engine/ConstScriptingObject.h"

namespace quor
{

ConstScriptingObject::ConstScriptingObject (ProcessorWithScriptingContent* p, int numConstants)
    : ScriptingObject (p),
      ApiClass (numConstants)
{
}

ConstScriptingObject::~ConstScriptingObject()
{
    masterReference.clear();
}

juce::Identifier ConstScriptingObject::getInstanceName() const
{
    return instanceName.isValid() ? instanceName : getObjectName();
}

bool ConstScriptingObject::objectDeleted() const    { return false; }
bool ConstScriptingObject::objectExists() const     { return false; }

bool ConstScriptingObject::addLocationForFunctionCall (const juce::Identifier&, const DebugableObjectBase::Location&)
{
    return false;
}

bool ConstScriptingObject::checkValidObject() const
{
    return objectExists() && ! objectDeleted();
}

} // namespace quor
