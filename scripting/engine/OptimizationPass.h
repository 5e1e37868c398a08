#pragma once

#include "scripting/engine/Statement.h"

namespace quor
{

/** A pass over a syntax tree that may swap nodes for better ones, such as a constant subtree for
    a literal of its value. `executePass` walks the tree; the concrete pass decides what to offer.

    Runs on the thread that compiles, after the parse and before the tree runs.
*/
struct QuorJavascriptEngine::RootObject::OptimizationPass
{
    virtual ~OptimizationPass() = default;

    virtual juce::String getPassName() const = 0;

    /** A replacement for `statement` (a child of `parent`), or null to keep it. */
    virtual std::unique_ptr<Statement> getOptimizedStatement (Statement* parent, Statement* statement) = 0;

    /** Walks the children of `root` depth first (children before their parent is asked about
        them) and swaps in every replacement the pass offers that the parent accepts. Returns the
        number of replacements.
    */
    int executePass (Statement* root);
};

} // namespace quor
