#include "scripting/engine/QuorJavascriptEngine.h"

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"

namespace quor
{

namespace
{
    /** typeof (value): the value's type as a script sees it. */
    juce::var typeOf (const juce::var::NativeFunctionArgs& args)
    {
        const auto v = args.numArguments > 0 ? args.arguments[0] : juce::var();

        if (v.isVoid())                                                     return "void";
        if (v.isString())                                                   return "string";
        if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())         return "number";
        if (v.isMethod())                                                   return "function";
        if (v.isObject() || v.isArray())                                    return "object";

        return "undefined";
    }
}

QuorJavascriptEngine::RootObject::RootObject()
    : specialData (new QuorSpecialData())
{
    setMethod ("typeof", typeOf);
}

QuorJavascriptEngine::RootObject::~RootObject() = default;

QuorJavascriptEngine::QuorJavascriptEngine()
    : root (new RootObject())
{
}

QuorJavascriptEngine::~QuorJavascriptEngine()
{
    masterReference.clear();
}

void QuorJavascriptEngine::registerApiClass (ApiClass* apiClass)
{
    jassert (apiClass != nullptr);

    auto& data = root->getSpecialData();
    data.apiClasses.add (apiClass);
    data.apiIds.add (apiClass->getObjectName());
}

} // namespace quor
