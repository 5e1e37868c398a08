#pragma once

#include "scripting/engine/Statement.h"

#include <vector>

namespace quor
{

class VarRegister;

/** The nodes of a name resolved while parsing, of object, array and function literals and of the
    calls and constants of the API classes. Owned by their parent node; evaluated on the thread
    that runs the script.
*/

/** `{ name: value, ... }`: a new object on each evaluation. */
struct QuorJavascriptEngine::RootObject::ObjectDeclaration : public Expression
{
    using Expression::Expression;

    juce::var getResult (const Scope& scope) const override;
    Statement* getChildStatement (int index) override;

    juce::Array<juce::Identifier> names;
    std::vector<std::unique_ptr<Expression>> initialisers;
};

/** `[ value, ... ]`: a new array on each evaluation. */
struct QuorJavascriptEngine::RootObject::ArrayDeclaration : public Expression
{
    using Expression::Expression;

    juce::var getResult (const Scope& scope) const override;
    Statement* getChildStatement (int index) override;

    std::vector<std::unique_ptr<Expression>> values;
};

/** A function literal with a capture list: each evaluation stores the captured values in the one
    function value made while parsing, and yields it.
*/
struct QuorJavascriptEngine::RootObject::AnonymousFunctionWithCapture : public Expression
{
    AnonymousFunctionWithCapture (const SourceLocation& l, const juce::var& functionValue);

    juce::var getResult (const Scope& scope) const override;
    bool isConstant() const override    { return true; }

    juce::var function;
};

/** `isDefined (e)`: false when the value is undefined or void. */
struct QuorJavascriptEngine::RootObject::IsDefinedTest : public Expression
{
    IsDefinedTest (const SourceLocation& l, std::unique_ptr<Expression> e);

    juce::var getResult (const Scope& scope) const override;
    bool isConstant() const override    { return operand->isConstant(); }
    Statement* getChildStatement (int index) override;

    std::unique_ptr<Expression> operand;
};

/** A `const var` of a namespace, by its index; void once the namespace is gone. */
struct QuorJavascriptEngine::RootObject::ConstReference : public Expression
{
    ConstReference (const SourceLocation& l, JavascriptNamespace* ns, int constIndex);

    juce::var getResult (const Scope& scope) const override;
    juce::Identifier getVariableName() const override;

    /** Constant unless the value is an array or an object, whose contents may change. */
    bool isConstant() const override;

    juce::WeakReference<JavascriptNamespace> ns;
    int index;

private:
    const juce::var* getValue() const noexcept;
};

/** A register of a namespace: a fixed slot, read and written without a search. */
struct QuorJavascriptEngine::RootObject::RegisterName : public Expression
{
    RegisterName (const SourceLocation& l, const juce::Identifier& n, VarRegister* r, int slotIndex, juce::var* slot);

    juce::var getResult (const Scope&) const override      { return *data; }
    void assign (const Scope&, const juce::var& newValue) const override     { *data = newValue; }
    juce::Identifier getVariableName() const override      { return name; }

    VarRegister* rootRegister;
    int indexInRegister;
    juce::var* data;
    juce::Identifier name;
};

/** A property of the engine's `Globals` object. */
struct QuorJavascriptEngine::RootObject::GlobalReference : public Expression
{
    GlobalReference (const SourceLocation& l, juce::DynamicObject* g, const juce::Identifier& n);

    juce::var getResult (const Scope&) const override;
    void assign (const Scope&, const juce::var& newValue) const override;
    juce::Identifier getVariableName() const override      { return id; }

    juce::DynamicObject::Ptr globals;
    juce::Identifier id;
};

/** One of a callback's parameter values. */
struct QuorJavascriptEngine::RootObject::CallbackParameterReference : public Expression
{
    CallbackParameterReference (const SourceLocation& l, juce::var* slot) : Expression (l), data (slot) {}

    juce::var getResult (const Scope&) const override      { return *data; }

    juce::var* data;
};

/** One of a callback's local values; void when absent. */
struct QuorJavascriptEngine::RootObject::CallbackLocalReference : public Expression
{
    CallbackLocalReference (const SourceLocation& l, Callback* c, const juce::Identifier& n) : Expression (l), callback (c), name (n) {}

    juce::var getResult (const Scope&) const override;
    juce::Identifier getVariableName() const override      { return name; }

    Callback* callback;
    juce::Identifier name;
};

/** A constant of an API class, read while parsing. */
struct QuorJavascriptEngine::RootObject::ApiConstant : public Expression
{
    ApiConstant (const SourceLocation& l, const juce::var& v) : Expression (l), value (v) {}

    juce::var getResult (const Scope&) const override      { return value; }
    bool isConstant() const override                        { return true; }

    juce::var value;
};

/** A call of an API class's method through the slot found while parsing. Evaluating it allocates
    nothing of its own: the arguments sit in a fixed array on the stack.
*/
struct QuorJavascriptEngine::RootObject::ApiCall : public Expression
{
    ApiCall (const SourceLocation& l, ApiClass* c, int expectedArguments, int slotIndex, const juce::Identifier& method);
    ~ApiCall() override;

    juce::var getResult (const Scope& scope) const override;

    /** True for a pure method whose arguments are all constant. */
    bool isConstant() const override;
    Statement* getChildStatement (int index) override;
    bool replaceChildStatement (std::unique_ptr<Statement>& replacement, Statement* child) override;

    int expectedNumArguments;
    std::unique_ptr<Expression> argumentList[5];
    int functionIndex;
    juce::Identifier name;
    juce::ReferenceCountedObjectPtr<ApiClass> apiClass;
};

} // namespace quor
