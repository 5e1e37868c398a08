// The statement level of the script parser: blocks, scoped statements, includes and
// statement-level functions and callbacks.

#include "scripting/engine/ExpressionTreeBuilder.h"

#include "scripting/engine/AccessNodes.h"
#include "scripting/engine/AssignmentNodes.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/ReferenceNodes.h"
#include "scripting/engine/Scope.h"
#include "scripting/engine/ScopedStatements.h"

#include <cmath>
#include <filesystem>

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using Builder = RootObject::ExpressionTreeBuilder;
using ExpPtr = Builder::ExpPtr;

std::unique_ptr<RootObject::BlockStatement> Builder::parseBlock()
{
    auto block = std::make_unique<BlockStatement> (location);

    while (currentType != TokenKind::closeBrace && currentType != TokenKind::eof)
    {
        auto s = parseStatement();

        if (auto* scoped = dynamic_cast<ScopedBlockStatement*> (s.get()))
        {
            if (! block->statements.empty())
                scoped->location.reportError ("Scoped block statements must be added at the scope start.");

            if (scoped->isDebugStatement())
                continue;

            s.release();
            block->scopedStatements.emplace_back (scoped);
        }
        else
        {
            block->statements.push_back (std::move (s));
        }
    }

    return block;
}

std::unique_ptr<RootObject::BlockStatement> Builder::parseScript()
{
    auto block = parseBlock();

    if (currentType == TokenKind::closeBrace && specialData != nullptr && specialData->warningHandler)
    {
        // The error report computes line and column; its text goes to the console as a warning.
        try
        {
            location.reportError ("Unexpected '}': the rest of the script is ignored");
        }
        catch (const Error& e)
        {
            specialData->warningHandler ((e.externalLocation.isEmpty() ? juce::String() : e.externalLocation + " ")
                                         + "Line " + juce::String (e.lineNumber) + ", column " + juce::String (e.columnNumber)
                                         + ": " + e.errorMessage);
        }
    }

    return block;
}

ExpPtr Builder::matchEndOfStatement (ExpPtr e)
{
    if (currentType != TokenKind::eof)
        expectToken (TokenKind::semicolon);

    return e;
}

std::unique_ptr<RootObject::Statement> Builder::parseStatement()
{
    switch (currentType)
    {
        case TokenKind::dot:
            nextToken();
            return parseScopedStatement();

        case TokenKind::include:
            nextToken();
            return parseInclude();

        case TokenKind::openBrace:
        {
            NestingGuard guard (*this, 1);
            nextToken();
            auto block = parseBlock();
            expectToken (TokenKind::closeBrace);
            return block;
        }

        case TokenKind::function:
            nextToken();
            return parseStatementLevelFunction();

        case TokenKind::semicolon:
        {
            auto empty = std::make_unique<Statement> (location);
            nextToken();
            return empty;
        }

        case TokenKind::plusplus:
            nextToken();
            return parsePrefixIncrement();

        case TokenKind::minusminus:
            nextToken();
            return parsePrefixDecrement();

        case TokenKind::openParen:
        case TokenKind::openBracket:
            return matchEndOfStatement (parseFactorLevel());

        case TokenKind::minus:
        case TokenKind::identifier:
        case TokenKind::literal:
            return matchEndOfStatement (parseAssignmentLevel());

        default:
            location.reportError ("Found " + tokenKindName (currentType) + " when expecting a statement");
    }
}

std::unique_ptr<RootObject::Statement> Builder::parseScopedStatement()
{
    const auto start = location;
    ExpPtr condition;

    if (acceptToken (TokenKind::if_))
    {
        expectToken (TokenKind::openParen);
        condition = parseAssignmentLevel();
        expectToken (TokenKind::closeParen);
        expectToken (TokenKind::colon);
    }

    const auto kind = parseIdentifierName().toString();
    const auto unknownKind = [&] { start.reportError ("unknown scope statement type " + kind); };

    const auto readText = [&]
    {
        expectToken (TokenKind::openParen);
        const auto text = getCurrentValue().toString();
        expectToken (TokenKind::literal);
        expectToken (TokenKind::closeParen);
        return text;
    };

    const auto readOne = [&]
    {
        expectToken (TokenKind::openParen);
        auto e = parseAssignmentLevel();
        expectToken (TokenKind::closeParen);
        return e;
    };

    const auto readList = [&]
    {
        std::vector<ExpPtr> list;
        expectToken (TokenKind::openParen);

        while (currentType != TokenKind::closeParen)
        {
            list.push_back (parseAssignmentLevel());

            if (currentType != TokenKind::closeParen)
                expectToken (TokenKind::comma);
        }

        expectToken (TokenKind::closeParen);
        return list;
    };

    const auto readPair = [&] (ExpPtr& a, ExpPtr& b)
    {
        expectToken (TokenKind::openParen);
        a = parseAssignmentLevel();
        expectToken (TokenKind::comma);
        b = parseAssignmentLevel();
        expectToken (TokenKind::closeParen);
    };

    if (kind == "set" || kind == "before" || kind == "after")
    {
        ExpPtr a, b;
        readPair (a, b);

        if (kind == "set")      return std::make_unique<ScopedSetter> (start, std::move (condition), std::move (a), std::move (b));
        if (kind == "before")   return std::make_unique<ScopedBefore> (start, std::move (condition), std::move (a), std::move (b));
        return std::make_unique<ScopedAfter> (start, std::move (condition), std::move (a), std::move (b));
    }

    if (kind == "defer")
    {
        DeferredDispatchPath path;

        if (! path.parse (readText()))
            unknownKind();

        return std::make_unique<ScopedSuspender> (start, std::move (condition), path);
    }

    if (kind == "bypass")   return std::make_unique<ScopedBypasser> (start, std::move (condition), readOne());
    if (kind == "trace")    return std::make_unique<ScopedTracer> (start, std::move (condition), readText());
    if (kind == "profile")  return std::make_unique<ScopedProfiler> (start, std::move (condition), readText());
    if (kind == "count")    return std::make_unique<ScopedCounter> (start, std::move (condition), readText());
    if (kind == "print")    return std::make_unique<ScopedPrinter> (start, std::move (condition), readText());

    if (kind == "dump")
    {
        auto list = readList();

        if (list.empty())
            start.reportError ("expected expressions");

        return std::make_unique<ScopedDumper> (start, std::move (condition), std::move (list));
    }

    if (kind == "noop")
    {
        readList();
        return std::make_unique<ScopedNoop> (start, std::move (condition));
    }

    if (kind == "lock")
    {
        const auto lockLocation = location;
        const auto e = readOne();

        // Evaluated once, now, without root or scope: only constant expressions give a value.
        const Scope noScope (nullptr, nullptr, nullptr);
        const auto value = e->getResult (noScope);

        // Undefined (a name that only exists at run time) counts 0; a number must name a lock
        // kind; anything else is no lock type.
        const auto isNumber = value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
        const auto number = isNumber ? static_cast<double> (value) : 0.0;

        if ((! isNumber && ! (value.isUndefined() || value.isVoid()))
             || ! (number >= 0.0 && number < static_cast<double> (ScopedLocker::numLockTypes)))
        {
            // A number is shown whole; a non-finite one has no text that JUCE can make safely.
            const auto text = ! isNumber ? value.toString()
                                         : (std::isfinite (number) && std::abs (number) < 1.0e18 ? juce::String (static_cast<juce::int64> (number))
                                                                                                  : juce::String ("not a finite number"));
            lockLocation.reportError ("Illegal lock type: " + text);
        }

        const auto type = static_cast<int> (number);

        return std::make_unique<ScopedLocker> (start, std::move (condition), type);
    }

    unknownKind();
    return {};
}

//==============================================================================
juce::String Builder::readIncludedFileText (const juce::String& reference, juce::String& resolvedReference, bool checkIncluded)
{
    if (specialData == nullptr)
        location.reportError ("Including files needs a script engine");

    resolvedReference = reference.removeCharacters ("\"'").replace ("{DEVICE}", "Desktop");

    if (resolvedReference.startsWithChar ('~') || resolvedReference.startsWithChar ('/'))
    {
        const juce::File file (resolvedReference);

        if (checkIncluded)
            for (auto* r : specialData->includedFiles)
                if (r->file != juce::File() && r->file.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
                    return {};

        if (! file.exists())
            location.reportError ("Can't find include file " + resolvedReference);

        // A device, pipe or folder would never end or not read as a script: only a regular file
        // (or a link to one) is read.
        std::error_code error;

        if (! std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error))
            location.reportError ("Include file " + resolvedReference + " is not a regular file");

        return file.loadFileAsString();
    }

    // A project script is recognised by its reference, so that one that includes itself (or is
    // included twice) is parsed once.
    if (checkIncluded)
        for (auto* r : specialData->includedFiles)
            if (r->file == juce::File() && r->scriptReference == resolvedReference)
                return {};

    return specialData->externalScriptResolver ? specialData->externalScriptResolver (resolvedReference) : juce::String();
}

std::unique_ptr<RootObject::Statement> Builder::parseInclude()
{
    const auto start = location;

    if (specialData != nullptr && currentNamespace != specialData)
        start.reportError ("Including files inside namespaces is not supported");

    if (includeDepth >= maxIncludeDepth)
        start.reportError ("Includes nested too deeply");

    expectToken (TokenKind::openParen);
    const auto reference = getCurrentValue().toString();

    juce::String resolved;
    const auto firstText = readIncludedFileText (reference, resolved, true);

    std::unique_ptr<Statement> result;

    if (firstText.isEmpty())
    {
        result = std::make_unique<Statement> (start);
    }
    else
    {
        const auto isFile = resolved.startsWithChar ('~') || resolved.startsWithChar ('/');
        specialData->includedFiles.add (new IncludedFileRecord (isFile ? juce::File (resolved) : juce::File(), resolved));

        try
        {
            const auto text = readIncludedFileText (reference, resolved, false);

            ExpressionTreeBuilder inner (text, resolved);
            inner.specialData = specialData;
            inner.currentNamespace = currentNamespace;
            inner.includeDepth = includeDepth + 1;

            // The included text nests inside this one: it shares the bound on the parse's depth.
            inner.depth = depth;

            auto block = inner.parseBlock();

            // A stray "}" in the included text ends it as it would end a script.
            result = std::move (block);
        }
        catch (const Error& e)
        {
            specialData->includedFiles.getLast()->setErrorMessage (e.errorMessage);
            throw;
        }
    }

    expectToken (TokenKind::literal);
    expectToken (TokenKind::closeParen);
    expectToken (TokenKind::semicolon);
    return result;
}

//==============================================================================
std::unique_ptr<RootObject::Statement> Builder::parseStatementLevelFunction()
{
    const auto start = location;
    const auto name = currentType == TokenKind::identifier ? getCurrentIdentifier() : juce::Identifier();

    if (auto* callback = specialData != nullptr && name.isValid() ? specialData->findCallback (name) : nullptr)
    {
        parseIdentifierName();
        expectToken (TokenKind::openParen);

        for (int i = 0; i < callback->numArgs; ++i)
        {
            if (i > 0)
                expectToken (TokenKind::comma);

            callback->parameters[i] = parseIdentifierName();
            callback->parameterValues[i] = juce::var::undefined();
        }

        expectToken (TokenKind::closeParen);

        struct CallbackScope
        {
            CallbackScope (Builder& b, const juce::Identifier& n) : builder (b)     { builder.currentlyParsedCallback = n; }
            ~CallbackScope()                                                        { builder.currentlyParsedCallback = {}; }
            Builder& builder;
        };

        const CallbackScope callbackScope (*this, name);

        expectToken (TokenKind::openBrace);
        callback->body = parseBlock();
        expectToken (TokenKind::closeBrace);

        callback->isCallbackDefined = ! callback->body->statements.empty();
        return std::make_unique<Statement> (start);
    }

    juce::Identifier functionName;
    auto function = parseFunctionLiteral (functionName);

    if (functionName.isNull())
        start.reportError ("Functions defined at statement-level must have a name");

    return std::make_unique<Assignment> (start, std::make_unique<UnqualifiedName> (start, functionName, true),
                                         std::make_unique<LiteralValue> (start, function));
}

} // namespace quor
