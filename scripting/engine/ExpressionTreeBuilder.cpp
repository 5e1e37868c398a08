#include "scripting/engine/ExpressionTreeBuilder.h"

#include "scripting/engine/AccessNodes.h"
#include "scripting/engine/AssignmentNodes.h"
#include "scripting/engine/ComparisonOperators.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/ReferenceNodes.h"

namespace quor
{

using RootObject = QuorJavascriptEngine::RootObject;
using Builder = RootObject::ExpressionTreeBuilder;
using ExpPtr = Builder::ExpPtr;

namespace
{
    /** The value's text as an identifier when it is a plain word (letters, digits and the
        characters _ - : # @ $ %), else the null identifier.
    */
    juce::Identifier toFirstTokenName (const juce::var& value)
    {
        const auto text = value.toString();

        if (text.isEmpty() || ! text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%"))
            return {};

        return juce::Identifier (text);
    }

    bool isConsole (const juce::String& text)
    {
        // Asked at every expression: the first character rules out almost every name cheaply.
        return text[0] == 'C' && text == "Console";
    }

    template <typename Op>
    ExpPtr makeOperator (const SourceLocation& location, ExpPtr a, ExpPtr b)
    {
        return std::make_unique<Op> (location, std::move (a), std::move (b));
    }

    ExpPtr makeInteger (const SourceLocation& location, int value)
    {
        return std::make_unique<RootObject::LiteralValue> (location, value);
    }
}

//==============================================================================
Builder::NestingGuard::NestingGuard (ExpressionTreeBuilder& b, int levels)
    : builder (b)
{
    for (int i = 0; i < levels; ++i)
        deeper();
}

void Builder::NestingGuard::deeper()
{
    if (builder.depth >= maxNestingDepth)
        builder.location.reportError ("Expression nested too deeply");

    ++builder.depth;
    ++added;
}

Builder::ExpressionTreeBuilder (const juce::String& code, const juce::String& externalFile)
    : TokenIterator (code, externalFile)
{
}

Builder::~ExpressionTreeBuilder() = default;

void Builder::setupRootObject (QuorSpecialData& data)
{
    specialData = &data;
    currentNamespace = &data;
}

//==============================================================================
ExpPtr Builder::parseAssignmentLevel()
{
    NestingGuard guard (*this, 1);

    // The value of the most recent identifier or literal, kept for the "in" and Console forms. A
    // name is kept by reference (the iterator keeps it alive), so that nothing is copied at every
    // expression.
    const auto* firstName = currentValueIsIdentifier() ? &getCurrentIdentifier() : nullptr;
    const auto firstLiteral = firstName == nullptr ? getLiteralValue() : juce::var();
    const auto firstValue = [&] { return firstName != nullptr ? juce::var (firstName->toString()) : firstLiteral; };

    const auto firstIsConsole = [&]
    {
        if (firstName != nullptr)
            return isConsole (firstName->toString());

        return firstLiteral.isString() && isConsole (firstLiteral.toString());
    };

    auto left = parseLogicalLevel();

    if (acceptToken (TokenKind::in))
    {
        auto right = parseAssignmentLevel();
        iteratorNames.add ({ nullptr, toFirstTokenName (firstValue()) });
        return right;
    }

    if (acceptToken (TokenKind::question))
    {
        auto whenTrue = parseAssignmentLevel();
        expectToken (TokenKind::colon);
        auto whenFalse = parseAssignmentLevel();
        return std::make_unique<ConditionalOp> (location, std::move (left), std::move (whenTrue), std::move (whenFalse));
    }

    if (acceptToken (TokenKind::assign))
    {
        auto value = parseAssignmentLevel();
        return std::make_unique<Assignment> (location, std::move (left), std::move (value));
    }

    if (currentType == TokenKind::plusEquals || currentType == TokenKind::minusEquals || currentType == TokenKind::timesEquals
         || currentType == TokenKind::divideEquals || currentType == TokenKind::moduloEquals || currentType == TokenKind::leftShiftEquals
         || currentType == TokenKind::rightShiftEquals || currentType == TokenKind::andEquals || currentType == TokenKind::orEquals
         || currentType == TokenKind::xorEquals)
        return parseCompoundAssignment (std::move (left));

    // Console calls are debugging output: dropped from the tree so that they cost nothing.
    if (firstIsConsole())
        return std::make_unique<Expression> (location);

    return left;
}

ExpPtr Builder::parseCompoundAssignment (ExpPtr left)
{
    std::unique_ptr<BinaryOperator> (*make) (const SourceLocation&, ExpPtr, ExpPtr) = nullptr;

    switch (currentType)
    {
        case TokenKind::plusEquals:         make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<AdditionOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::minusEquals:        make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<SubtractionOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::timesEquals:        make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<MultiplyOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::divideEquals:       make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<DivideOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::moduloEquals:       make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<ModuloOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::leftShiftEquals:    make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<LeftShiftOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::rightShiftEquals:   make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<RightShiftOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::andEquals:          make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<BitwiseAndOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::orEquals:           make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<BitwiseOrOp> (l, std::move (a), std::move (b)); }; break;
        case TokenKind::xorEquals:          make = [] (const SourceLocation& l, ExpPtr a, ExpPtr b) -> std::unique_ptr<BinaryOperator> { return std::make_unique<BitwiseXorOp> (l, std::move (a), std::move (b)); }; break;
        default:                            return left;
    }

    nextToken();
    auto right = parseAssignmentLevel();
    return std::make_unique<SelfAssignment> (location, make (location, std::move (left), std::move (right)));
}

ExpPtr Builder::parseLogicalLevel()
{
    NestingGuard chain (*this, 0);
    auto left = parseComparisonLevel();

    for (;;)
    {
        const auto op = currentType;

        if (op != TokenKind::logicalAnd && op != TokenKind::logicalOr && op != TokenKind::bitwiseAnd
             && op != TokenKind::bitwiseOr && op != TokenKind::bitwiseXor)
            return left;

        nextToken();
        auto right = parseComparisonLevel();
        chain.deeper();

        switch (op)
        {
            case TokenKind::logicalAnd:     left = makeOperator<LogicalAndOp> (location, std::move (left), std::move (right)); break;
            case TokenKind::logicalOr:      left = makeOperator<LogicalOrOp> (location, std::move (left), std::move (right)); break;
            case TokenKind::bitwiseAnd:     left = makeOperator<BitwiseAndOp> (location, std::move (left), std::move (right)); break;
            case TokenKind::bitwiseOr:      left = makeOperator<BitwiseOrOp> (location, std::move (left), std::move (right)); break;
            default:                        left = makeOperator<BitwiseXorOp> (location, std::move (left), std::move (right)); break;
        }
    }
}

ExpPtr Builder::parseComparisonLevel()
{
    NestingGuard chain (*this, 0);
    auto left = parseShiftLevel();

    for (;;)
    {
        const auto op = currentType;
        ExpPtr (*make) (const SourceLocation&, ExpPtr, ExpPtr) = nullptr;

        switch (op)
        {
            case TokenKind::equals:             make = makeOperator<EqualsOp>; break;
            case TokenKind::notEquals:          make = makeOperator<NotEqualsOp>; break;
            case TokenKind::typeEquals:         make = makeOperator<TypeEqualsOp>; break;
            case TokenKind::typeNotEquals:      make = makeOperator<TypeNotEqualsOp>; break;
            case TokenKind::lessThan:           make = makeOperator<LessThanOp>; break;
            case TokenKind::lessThanOrEqual:    make = makeOperator<LessThanOrEqualOp>; break;
            case TokenKind::greaterThan:        make = makeOperator<GreaterThanOp>; break;
            case TokenKind::greaterThanOrEqual: make = makeOperator<GreaterThanOrEqualOp>; break;
            default:                            return left;
        }

        nextToken();
        auto right = parseShiftLevel();
        chain.deeper();
        left = make (location, std::move (left), std::move (right));
    }
}

ExpPtr Builder::parseShiftLevel()
{
    NestingGuard chain (*this, 0);
    auto left = parseProductLevel();

    while (currentIsOneOf (TokenKind::plus, TokenKind::minus))
    {
        const auto op = currentType;
        nextToken();
        auto right = parseProductLevel();
        chain.deeper();

        left = op == TokenKind::plus ? makeOperator<AdditionOp> (location, std::move (left), std::move (right))
                                     : makeOperator<SubtractionOp> (location, std::move (left), std::move (right));
    }

    while (currentIsOneOf (TokenKind::leftShift, TokenKind::rightShift, TokenKind::rightShiftUnsigned))
    {
        const auto op = currentType;
        nextToken();
        auto right = parseAssignmentLevel();

        if (op == TokenKind::leftShift)
            left = makeOperator<LeftShiftOp> (location, std::move (left), std::move (right));
        else if (op == TokenKind::rightShift)
            left = makeOperator<RightShiftOp> (location, std::move (left), std::move (right));
        else
            left = makeOperator<RightShiftUnsignedOp> (location, std::move (left), std::move (right));
    }

    return left;
}

ExpPtr Builder::parseProductLevel()
{
    NestingGuard chain (*this, 0);
    auto left = parseUnaryLevel();

    while (currentIsOneOf (TokenKind::times, TokenKind::divide, TokenKind::modulo))
    {
        const auto op = currentType;
        nextToken();
        auto right = parseUnaryLevel();
        chain.deeper();

        if (op == TokenKind::times)
            left = makeOperator<MultiplyOp> (location, std::move (left), std::move (right));
        else if (op == TokenKind::divide)
            left = makeOperator<DivideOp> (location, std::move (left), std::move (right));
        else
            left = makeOperator<ModuloOp> (location, std::move (left), std::move (right));
    }

    return left;
}

ExpPtr Builder::parseUnaryLevel()
{
    // Only a unary operator nests; a plain factor adds no level.
    NestingGuard guard (*this, 0);

    if (acceptToken (TokenKind::minus))
    {
        guard.deeper();
        auto zero = makeInteger (location, 0);
        auto operand = parseUnaryLevel();
        return makeOperator<SubtractionOp> (location, std::move (zero), std::move (operand));
    }

    if (acceptToken (TokenKind::logicalNot))
    {
        guard.deeper();
        auto zero = makeInteger (location, 0);
        auto operand = parseUnaryLevel();
        return makeOperator<EqualsOp> (location, std::move (zero), std::move (operand));
    }

    if (acceptToken (TokenKind::plusplus))
        return parsePrefixIncrement();

    if (acceptToken (TokenKind::minusminus))
        return parsePrefixDecrement();

    if (currentType == TokenKind::typeof_)
    {
        guard.deeper();
        auto call = std::make_unique<FunctionCall> (location, std::make_unique<UnqualifiedName> (location, juce::Identifier ("typeof"), true));
        nextToken();
        call->arguments.push_back (parseUnaryLevel());
        return call;
    }

    return parseFactorLevel();
}

ExpPtr Builder::parsePrefixIncrement()
{
    return parsePrefixChange (true);
}

ExpPtr Builder::parsePrefixDecrement()
{
    return parsePrefixChange (false);
}

ExpPtr Builder::parsePrefixChange (bool increment)
{
    auto target = parseFactorLevel();
    auto one = makeInteger (location, 1);

    std::unique_ptr<BinaryOperator> operation;

    if (increment)
        operation = std::make_unique<AdditionOp> (location, std::move (target), std::move (one));
    else
        operation = std::make_unique<SubtractionOp> (location, std::move (target), std::move (one));

    return std::make_unique<SelfAssignment> (location, std::move (operation));
}

//==============================================================================
ExpPtr Builder::parseFactorLevel (JavascriptNamespace* ns)
{
    if (currentType == TokenKind::identifier)
        return parseNamedFactor (ns);

    if (acceptToken (TokenKind::openParen))
    {
        auto e = parseAssignmentLevel();
        expectToken (TokenKind::closeParen);
        return parseSuffixLevel (std::move (e));
    }

    if (currentType == TokenKind::true_ || currentType == TokenKind::false_)
    {
        auto e = std::make_unique<LiteralValue> (location, currentType == TokenKind::true_);
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (currentType == TokenKind::null_)
    {
        auto e = std::make_unique<LiteralValue> (location, juce::var());
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (currentType == TokenKind::undefined)
    {
        auto e = std::make_unique<Expression> (location);
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (currentType == TokenKind::literal)
    {
        auto e = std::make_unique<LiteralValue> (location, getLiteralValue());
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (acceptToken (TokenKind::openBrace))
        return parseSuffixLevel (parseObjectLiteral());

    if (acceptToken (TokenKind::openBracket))
        return parseSuffixLevel (parseArrayLiteral());

    if (currentType == TokenKind::function)
    {
        const auto start = location;
        nextToken();

        juce::Identifier name;
        auto function = parseFunctionLiteral (name);

        if (name.isValid())
            start.reportError ("Inline functions definitions cannot have a name");

        // No suffix follows a function literal: "function(){}()" is the literal, then a new
        // statement.
        if (auto* f = dynamic_cast<FunctionObject*> (function.getObject()); f != nullptr && ! f->captureExpressions.empty())
            return std::make_unique<AnonymousFunctionWithCapture> (start, function);

        return std::make_unique<LiteralValue> (start, function);
    }

    if (currentType == TokenKind::new_)
        location.reportError ("new is not supported anymore");

    if (acceptToken (TokenKind::isDefined))
        return parseIsDefined();

    location.reportError ("Found " + tokenKindName (currentType) + " when expecting an expression");
}

ExpPtr Builder::parseObjectLiteral()
{
    NestingGuard guard (*this, 1);
    auto o = std::make_unique<ObjectDeclaration> (location);

    while (currentType != TokenKind::closeBrace)
    {
        const auto isQuoted = currentType == TokenKind::literal && getLiteralValue().isString();
        const auto text = isQuoted ? getLiteralValue().toString() : juce::String();
        const auto* identifier = &getCurrentIdentifier();

        // A quoted name may hold anything; an unquoted one must be an identifier, not a number.
        expectToken (isQuoted ? TokenKind::literal : TokenKind::identifier);
        expectToken (TokenKind::colon);

        o->names.add (isQuoted ? getPooledName (text.isEmpty() ? juce::String ("_") : text) : *identifier);
        o->initialisers.push_back (parseAssignmentLevel());

        if (currentType == TokenKind::closeBrace)
            break;

        expectToken (TokenKind::comma);
    }

    expectToken (TokenKind::closeBrace);
    return o;
}

ExpPtr Builder::parseArrayLiteral()
{
    NestingGuard guard (*this, 1);
    auto a = std::make_unique<ArrayDeclaration> (location);

    if (currentType != TokenKind::closeBracket)
        a->values.reserve (4);

    while (currentType != TokenKind::closeBracket)
    {
        a->values.push_back (parseAssignmentLevel());

        if (currentType == TokenKind::closeBracket)
            break;

        expectToken (TokenKind::comma);
    }

    expectToken (TokenKind::closeBracket);
    return a;
}

ExpPtr Builder::parseIsDefined()
{
    const auto start = location;
    expectToken (TokenKind::openParen);
    auto operand = parseAssignmentLevel();
    expectToken (TokenKind::closeParen);
    return std::make_unique<IsDefinedTest> (start, std::move (operand));
}

ExpPtr Builder::parseNamedFactor (JavascriptNamespace* ns)
{
    // The name is pooled once per parse and kept by the iterator; only the node that is built
    // takes a copy of it.
    const auto* name = &getCurrentIdentifier();

    const auto plainName = [&]
    {
        auto e = std::make_unique<UnqualifiedName> (location, *name, false);
        nextToken();
        return parseSuffixLevel (std::move (e));
    };

    if (specialData == nullptr)
        return plainName();

    // Inside a namespace its names come first, and "NS.x" inside NS names its own x.
    if (ns == nullptr && currentNamespace != nullptr && currentNamespace != specialData)
    {
        ns = currentNamespace;

        if (*name == ns->id)
        {
            expectToken (TokenKind::identifier);
            expectToken (TokenKind::dot);
            if (currentType != TokenKind::identifier)
                expectToken (TokenKind::identifier);

            name = &getCurrentIdentifier();
        }
    }

    if (auto* named = specialData->findNamespace (*name))
    {
        expectToken (TokenKind::identifier);
        expectToken (TokenKind::dot);
        NestingGuard guard (*this, 1);
        return parseFactorLevel (named);
    }

    if (currentFunctionObject != nullptr)
        for (const auto& c : currentFunctionObject->captureExpressions)
            if (c->getVariableName() == *name)
                return plainName();

    for (auto* n : { ns, static_cast<JavascriptNamespace*> (specialData) })
    {
        if (n == nullptr)
            continue;

        const auto index = n->getConstIndex (*name);

        if (index >= 0)
        {
            auto e = std::make_unique<ConstReference> (location, n, index);
            nextToken();
            return parseSuffixLevel (std::move (e));
        }
    }

    if (auto* n = specialData->findDeclaringNamespace (0, ns, *name))
    {
        const auto index = n->varRegister.getRegisterIndex (*name);
        auto e = std::make_unique<RegisterName> (location, *name, &n->varRegister, index, n->varRegister.getSlot (index));
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (specialData->getApiClassIndex (*name) >= 0)
        return parseSuffixLevel (parseApiMemberAccess());

    if (auto* g = specialData->globals.get(); g != nullptr && g->hasProperty (*name))
    {
        auto e = std::make_unique<GlobalReference> (location, g, *name);
        nextToken();
        return parseSuffixLevel (std::move (e));
    }

    if (currentlyParsedCallback.isValid())
    {
        if (auto* callback = specialData->findCallback (currentlyParsedCallback))
        {
            if (auto* slot = callback->getParameterSlot (*name))
            {
                auto e = std::make_unique<CallbackParameterReference> (location, slot);
                nextToken();
                return parseSuffixLevel (std::move (e));
            }

            if (callback->localValues.contains (*name))
            {
                auto e = std::make_unique<CallbackLocalReference> (location, callback, *name);
                nextToken();
                return parseSuffixLevel (std::move (e));
            }
        }
    }

    return plainName();
}

ExpPtr Builder::parseApiMemberAccess()
{
    const auto start = location;
    const auto& className = parseIdentifierName();
    auto* apiClass = specialData->apiClasses[specialData->getApiClassIndex (className)].get();

    expectToken (TokenKind::dot);
    const auto& member = parseIdentifierName();

    const auto constantIndex = apiClass->getConstantIndex (member);

    if (constantIndex >= 0)
        return std::make_unique<ApiConstant> (start, apiClass->getConstantValue (constantIndex));

    int slot = -1, numArgs = -1;
    apiClass->getIndexAndNumArgsForFunction (member, slot, numArgs);

    const auto displayName = [&] { return apiClass->getObjectName().toString() + "." + member.toString(); };

    if (slot < 0)
        start.reportError ("Function / constant not found: " + displayName());

    auto call = std::make_unique<ApiCall> (start, apiClass, numArgs, slot, member);

    expectToken (TokenKind::openParen);
    int n = 0;

    while (currentType != TokenKind::closeParen)
    {
        if (n >= numArgs)
            location.reportError ("Too many arguments in API call " + displayName() + "(). Expected: " + juce::String (numArgs));

        call->argumentList[n++] = parseAssignmentLevel();

        if (currentType == TokenKind::closeParen)
            break;

        expectToken (TokenKind::comma);
    }

    if (n != numArgs)
        location.reportError ("Call to " + displayName() + "(): argument number mismatch : " + juce::String (n)
                               + " (Expected : " + juce::String (numArgs) + ")");

    expectToken (TokenKind::closeParen);
    return call;
}

juce::String Builder::getSourceName() const
{
    const auto& program = location.getProgram();

    if (program.startsWith ("function"))
        return program.fromFirstOccurrenceOf ("function ", false, false).upToFirstOccurrenceOf ("(", false, false);

    if (location.getExternalFile().isEmpty())
        return "onInit";

    return location.getExternalFile().replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

juce::var Builder::parseFunctionLiteral (juce::Identifier& name)
{
    const auto start = location.position;

    if (currentType == TokenKind::identifier)
        name = parseIdentifierName();

    auto* f = new FunctionObject();
    juce::var value (f);

    f->sourceName = getSourceName();
    f->codeOffset = static_cast<int> (location.position.getAddress() - location.getProgram().getCharPointer().getAddress());

    parseParameterListAndBody (*f);

    f->functionText = juce::String (start, location.position);
    juce::StringArray parameterNames;

    for (const auto& parameter : f->parameters)
        parameterNames.add (parameter.toString());

    f->signatureText = name.toString() + "(" + parameterNames.joinIntoString (", ") + ")";
    f->comment = lastComment;
    lastComment = {};

    return value;
}

void Builder::parseParameterListAndBody (FunctionObject& f)
{
    NestingGuard guard (*this, 1);

    if (acceptToken (TokenKind::openBracket))
    {
        while (currentType != TokenKind::closeBracket)
        {
            f.captureExpressions.push_back (parseAssignmentLevel());

            if (currentType != TokenKind::closeBracket)
                expectToken (TokenKind::comma);
        }

        for (const auto& c : f.captureExpressions)
            if (c->getVariableName().isNull())
                c->location.reportError ("Can't capture anonymous expressions");

        expectToken (TokenKind::closeBracket);
    }

    expectToken (TokenKind::openParen);

    while (currentType != TokenKind::closeParen)
    {
        f.parameters.add (parseIdentifierName());

        if (currentType != TokenKind::closeParen)
            expectToken (TokenKind::comma);
    }

    expectToken (TokenKind::closeParen);

    struct ContextSaver
    {
        explicit ContextSaver (Builder& b)
            : builder (b), function (b.currentFunctionObject), enclosing (b.enclosingInlineFunction), inlineFunction (b.currentInlineFunction) {}

        ~ContextSaver()
        {
            builder.currentFunctionObject = function;
            builder.enclosingInlineFunction = enclosing;
            builder.currentInlineFunction = inlineFunction;
        }

        Builder& builder;
        FunctionObject* function;
        void* enclosing;
        void* inlineFunction;
    };

    const ContextSaver saver (*this);
    currentFunctionObject = &f;
    enclosingInlineFunction = saver.inlineFunction;
    currentInlineFunction = nullptr;

    expectToken (TokenKind::openBrace);
    f.body = parseBlock();
    expectToken (TokenKind::closeBrace);
}

ExpPtr Builder::parseSuffixLevel (ExpPtr e)
{
    NestingGuard chain (*this, 0);

    for (;;)
    {
        if (acceptToken (TokenKind::dot))
        {
            const auto& name = parseIdentifierName();
            chain.deeper();
            e = std::make_unique<DotOperator> (location, std::move (e), name);
        }
        else if (currentType == TokenKind::openParen)
        {
            auto call = std::make_unique<FunctionCall> (location, std::move (e));
            nextToken();

            // Room for the usual few arguments at once rather than growing one by one.
            if (currentType != TokenKind::closeParen)
                call->arguments.reserve (4);

            while (currentType != TokenKind::closeParen)
            {
                call->arguments.push_back (parseAssignmentLevel());

                if (currentType == TokenKind::closeParen)
                    break;

                expectToken (TokenKind::comma);
            }

            expectToken (TokenKind::closeParen);
            chain.deeper();
            e = std::move (call);
        }
        else if (acceptToken (TokenKind::openBracket))
        {
            auto index = parseAssignmentLevel();
            expectToken (TokenKind::closeBracket);
            chain.deeper();
            e = std::make_unique<ArraySubscript> (location, std::move (e), std::move (index));
        }
        else if (currentIsOneOf (TokenKind::plusplus, TokenKind::minusminus))
        {
            const auto increment = currentType == TokenKind::plusplus;
            nextToken();
            auto one = makeInteger (location, 1);

            std::unique_ptr<BinaryOperator> operation;

            if (increment)
                operation = std::make_unique<AdditionOp> (location, std::move (e), std::move (one));
            else
                operation = std::make_unique<SubtractionOp> (location, std::move (e), std::move (one));

            return std::make_unique<PostAssignment> (location, std::move (operation));
        }
        else
        {
            return e;
        }
    }
}

const juce::Identifier& Builder::parseIdentifierName()
{
    // Reports the error: the current token is not an identifier.
    if (currentType != TokenKind::identifier)
        expectToken (TokenKind::identifier);

    const auto& name = getCurrentIdentifier();
    nextToken();
    return name;
}

} // namespace quor
