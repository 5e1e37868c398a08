#pragma once

#include "scripting/engine/Statement.h"

#include <vector>

namespace quor
{

/** The base of the statements written ".kind(...)" at the start of a block: each wraps the run
    of its whole block. The block enters it (`perform`) before its ordinary statements and leaves
    it (`cleanup`) after them; an optional condition, evaluated on entry, switches it off.

    The debug kinds are only parsed: the parser drops them, so a block never holds one. Owned by
    its block; entered and left on the thread that runs the block.
*/
struct QuorJavascriptEngine::RootObject::ScopedBlockStatement : public Statement
{
    ScopedBlockStatement (const SourceLocation& l, std::unique_ptr<Expression> conditionToUse);
    ~ScopedBlockStatement() override;

    /** True for the kinds that only help debugging. */
    virtual bool isDebugStatement() const = 0;

    /** Leaves the scope entered by `perform`. */
    virtual void cleanup (const Scope&) const {}

    std::unique_ptr<Expression> condition;
    mutable bool enabled = true;
};

/** The path of dispatch sources a ".defer" suspends: up to four components, an empty one being a
    wildcard. It holds the texts; the dispatcher's hashed path is made from them where the
    suspension is carried out, which keeps the engine independent of the dispatcher.
*/
struct DeferredDispatchPath
{
    static constexpr int numLevels = 4;

    /** Reads "a.b.*.d"; false for a text that begins with "." or a "*" followed by anything but
        "." or the end.
    */
    bool parse (const juce::String& text);

    juce::String components[numLevels];
};

struct QuorJavascriptEngine::RootObject::ScopedSetter : public ScopedBlockStatement
{
    ScopedSetter (const SourceLocation& l, std::unique_ptr<Expression> c, std::unique_ptr<Expression> targetToUse, std::unique_ptr<Expression> valueToUse);
    bool isDebugStatement() const override  { return false; }

    std::unique_ptr<Expression> target, value;
};

struct QuorJavascriptEngine::RootObject::ScopedSuspender : public ScopedBlockStatement
{
    ScopedSuspender (const SourceLocation& l, std::unique_ptr<Expression> c, const DeferredDispatchPath& p);
    bool isDebugStatement() const override  { return false; }

    DeferredDispatchPath path;
};

struct QuorJavascriptEngine::RootObject::ScopedBypasser : public ScopedBlockStatement
{
    ScopedBypasser (const SourceLocation& l, std::unique_ptr<Expression> c, std::unique_ptr<Expression> e);
    bool isDebugStatement() const override  { return false; }

    std::unique_ptr<Expression> expression;
};

/** Takes one of the controller's typed locks for the block. The type is checked while parsing. */
struct QuorJavascriptEngine::RootObject::ScopedLocker : public ScopedBlockStatement
{
    /** The controller's typed lock kinds: message 0, script 1, sample 2, iterator 3, audio 4. */
    static constexpr int numLockTypes = 5;

    ScopedLocker (const SourceLocation& l, std::unique_ptr<Expression> c, int type);
    bool isDebugStatement() const override  { return false; }

    int lockType;
};

/** The base of the debug kinds that carry one text. */
struct ScopedTextStatement : public QuorJavascriptEngine::RootObject::ScopedBlockStatement
{
    ScopedTextStatement (const SourceLocation& l, std::unique_ptr<QuorJavascriptEngine::RootObject::Expression> c, const juce::String& t);
    bool isDebugStatement() const override  { return true; }

    juce::String text;
};

struct QuorJavascriptEngine::RootObject::ScopedTracer : public ScopedTextStatement    { using ScopedTextStatement::ScopedTextStatement; };
struct QuorJavascriptEngine::RootObject::ScopedProfiler : public ScopedTextStatement  { using ScopedTextStatement::ScopedTextStatement; };
struct QuorJavascriptEngine::RootObject::ScopedPrinter : public ScopedTextStatement   { using ScopedTextStatement::ScopedTextStatement; };

struct QuorJavascriptEngine::RootObject::ScopedCounter : public ScopedTextStatement
{
    using ScopedTextStatement::ScopedTextStatement;
    mutable int count = 0;
};

struct QuorJavascriptEngine::RootObject::ScopedDumper : public ScopedBlockStatement
{
    ScopedDumper (const SourceLocation& l, std::unique_ptr<Expression> c, std::vector<std::unique_ptr<Expression>> e);
    bool isDebugStatement() const override  { return true; }

    std::vector<std::unique_ptr<Expression>> expressions;
};

struct QuorJavascriptEngine::RootObject::ScopedNoop : public ScopedBlockStatement
{
    using ScopedBlockStatement::ScopedBlockStatement;
    bool isDebugStatement() const override  { return true; }
};

/** An assertion over the block: `ScopedAssert<true>` checks before the block runs, `<false>`
    after it.
*/
template <bool checkBefore>
struct ScopedAssert : public QuorJavascriptEngine::RootObject::ScopedBlockStatement
{
    ScopedAssert (const SourceLocation& l, std::unique_ptr<QuorJavascriptEngine::RootObject::Expression> c,
                  std::unique_ptr<QuorJavascriptEngine::RootObject::Expression> a,
                  std::unique_ptr<QuorJavascriptEngine::RootObject::Expression> b)
        : ScopedBlockStatement (l, std::move (c)), first (std::move (a)), second (std::move (b)) {}

    bool isDebugStatement() const override  { return true; }

    std::unique_ptr<QuorJavascriptEngine::RootObject::Expression> first, second;
};

struct QuorJavascriptEngine::RootObject::ScopedBefore : public ScopedAssert<true>   { using ScopedAssert::ScopedAssert; };
struct QuorJavascriptEngine::RootObject::ScopedAfter : public ScopedAssert<false>   { using ScopedAssert::ScopedAssert; };

} // namespace quor
