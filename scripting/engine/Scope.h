#pragma once

#include "scripting/engine/QuorJavascriptEngine.h"

namespace quor
{

/** The record of one evaluation scope: the scope that encloses it, the engine's root object and
    the object that holds the scope's variables. Names are looked up along the chain of scope
    objects and finally on the root object.

    Lives on the stack of the thread that evaluates; making one never allocates.
*/
struct QuorJavascriptEngine::RootObject::Scope
{
    Scope (const Scope* parentScope, RootObject* rootObject, juce::DynamicObject::Ptr scopeObject) noexcept;

    /** The variable of that name in the nearest scope that has it, else on the root; null when
        none has it.
    */
    juce::var* findVariable (const juce::Identifier& name) const noexcept;

    const Scope* parent = nullptr;
    juce::ReferenceCountedObjectPtr<RootObject> root;
    juce::DynamicObject::Ptr scope;
};

} // namespace quor
