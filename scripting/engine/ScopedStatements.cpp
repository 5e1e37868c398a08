#include "scripting/engine/ScopedStatements.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;

RootObject::ScopedBlockStatement::ScopedBlockStatement (const SourceLocation& l, std::unique_ptr<Expression> conditionToUse)
    : Statement (l),
      condition (std::move (conditionToUse))
{
}

RootObject::ScopedBlockStatement::~ScopedBlockStatement() = default;

bool DeferredDispatchPath::parse (const juce::String& text)
{
    if (text.startsWithChar ('.'))
        return false;

    const auto parts = juce::StringArray::fromTokens (text, ".", {});

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];

        if (part.startsWithChar ('*') && part.length() > 1)
            return false;

        if (i < numLevels)
            components[i] = part == "*" ? juce::String() : part;
    }

    return true;
}

RootObject::ScopedSetter::ScopedSetter (const SourceLocation& l, std::unique_ptr<Expression> c, std::unique_ptr<Expression> targetToUse, std::unique_ptr<Expression> valueToUse)
    : ScopedBlockStatement (l, std::move (c)), target (std::move (targetToUse)), value (std::move (valueToUse))
{
}

RootObject::ScopedSuspender::ScopedSuspender (const SourceLocation& l, std::unique_ptr<Expression> c, const DeferredDispatchPath& p)
    : ScopedBlockStatement (l, std::move (c)), path (p)
{
}

RootObject::ScopedBypasser::ScopedBypasser (const SourceLocation& l, std::unique_ptr<Expression> c, std::unique_ptr<Expression> e)
    : ScopedBlockStatement (l, std::move (c)), expression (std::move (e))
{
}

RootObject::ScopedLocker::ScopedLocker (const SourceLocation& l, std::unique_ptr<Expression> c, int type)
    : ScopedBlockStatement (l, std::move (c)), lockType (type)
{
}

ScopedTextStatement::ScopedTextStatement (const SourceLocation& l, std::unique_ptr<RootObject::Expression> c, const juce::String& t)
    : ScopedBlockStatement (l, std::move (c)), text (t)
{
}

RootObject::ScopedDumper::ScopedDumper (const SourceLocation& l, std::unique_ptr<Expression> c, std::vector<std::unique_ptr<Expression>> e)
    : ScopedBlockStatement (l, std::move (c)), expressions (std::move (e))
{
}

} // namespace quor
