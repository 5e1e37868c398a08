#pragma once

#include "scripting/engine/Statement.h"

#include <vector>

namespace quor
{

/** A list of statements run in order, with the scoped statements that wrap their run: each is
    entered before the ordinary statements and left after them, in reverse order.

    Owned by its function, callback, enclosing statement or the compile. Runs on the thread that
    runs the script.
*/
struct QuorJavascriptEngine::RootObject::BlockStatement : public Statement
{
    using Statement::Statement;
    ~BlockStatement() override;

    PerformResult perform (const Scope& scope, juce::var* returnedValue) const override;
    Statement* getChildStatement (int index) override;

    std::vector<std::unique_ptr<Statement>> statements;
    std::vector<std::unique_ptr<ScopedBlockStatement>> scopedStatements;
};

/** A script function value: its parameters, body and captured values, and the texts the
    debugger and a copy need (the copy parses the function text again).

    Shared by the literal node that made it and every value that holds it. Built by the parser;
    the captured values are written when a capturing literal is evaluated, by the thread that
    runs the script.
*/
struct QuorJavascriptEngine::RootObject::FunctionObject : public juce::DynamicObject
{
    FunctionObject();
    ~FunctionObject() override;

    juce::Array<juce::Identifier> parameters;
    std::vector<std::unique_ptr<Expression>> captureExpressions;
    juce::NamedValueSet capturedValues;
    std::unique_ptr<BlockStatement> body;

    juce::String sourceName;
    int codeOffset = 0;
    juce::String functionText;
    juce::String comment;
    juce::String signatureText;
};

} // namespace quor
