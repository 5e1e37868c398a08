#include "scripting/engine/ScriptingObject.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace quor
{

// The module view is asked of the module through a virtual call, so the engine needs neither the
// module tree's headers nor its library.
ScriptingObject::ScriptingObject (ProcessorWithScriptingContent* p)
    : scriptProcessor (p),
      processor (p != nullptr ? p->getAsProcessor() : nullptr)
{
}

ScriptingObject::~ScriptingObject() = default;

ProcessorWithScriptingContent* ScriptingObject::getScriptProcessor() const noexcept
{
    return scriptProcessor.get();
}

Processor* ScriptingObject::getProcessor() const noexcept
{
    return scriptProcessor.get() != nullptr ? processor : nullptr;
}

} // namespace quor
