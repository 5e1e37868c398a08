#include "scripting/engine/QuorJavascriptEngine.h"

namespace quor
{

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

    root->apiClasses.add (apiClass);
    root->apiIds.add (apiClass->getObjectName());
}

} // namespace quor
