#include "scripting/engine/OptimizationPass.h"

namespace quor
{

int QuorJavascriptEngine::RootObject::OptimizationPass::executePass (Statement* root)
{
    if (root == nullptr)
        return 0;

    int numReplaced = 0;

    for (int i = 0; auto* child = root->getChildStatement (i); ++i)
    {
        numReplaced += executePass (child);

        if (auto replacement = getOptimizedStatement (root, child); replacement != nullptr)
        {
            // On success the holder takes the replaced child, which is destroyed here.
            if (root->replaceChildStatement (replacement, child))
                ++numReplaced;
        }
    }

    return numReplaced;
}

} // namespace quor
