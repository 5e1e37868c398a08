#include "scripting/engine/Scope.h"

namespace quor
{

QuorJavascriptEngine::RootObject::Scope::Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject::Ptr scopeObject) noexcept
    : parent (parentScope),
      root (rootObject),
      scope (std::move (scopeObject))
{
}

juce::var* QuorJavascriptEngine::RootObject::Scope::findVariable (const juce::Identifier& name) const noexcept
{
    for (auto* s = this; s != nullptr; s = s->parent)
        if (s->scope != nullptr)
            if (auto* v = s->scope->getProperties().getVarPointer (name))
                return v;

    return root != nullptr ? root->getProperties().getVarPointer (name) : nullptr;
}

} // namespace quor
