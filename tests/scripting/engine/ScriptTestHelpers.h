#pragma once

#include "ExpressionTestHelpers.h"

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/ReferenceNodes.h"
#include "scripting/engine/ScopedStatements.h"

#include <map>

namespace quor::test
{

/** An API class with two constants and methods of several arities; each method returns a text
    naming itself and its arguments, so a test sees which slot ran.
*/
struct TestApi : public ApiClass
{
    explicit TestApi (const juce::Identifier& className) : ApiClass (2), name (className)
    {
        addConstant ("Version", 3);
        addConstant ("same", 7);

        // Slot 0 of arities 0-3, then slot 1: "dup" sits at slot 0 (arity 3) and slot 1 (arity 1),
        // "pair" at slot 1 of arities 0 and 2.
        addFunction0 ("zero", [] (ApiClass*) -> juce::var { return 10; });
        addFunction1 ("one", [] (ApiClass*, const juce::var& a) -> juce::var { return static_cast<int> (a) * 2; });
        addFunction2 ("two", [] (ApiClass*, const juce::var& a, const juce::var& b) -> juce::var { return static_cast<int> (a) + static_cast<int> (b); });
        addFunction3 ("dup", [] (ApiClass*, const juce::var&, const juce::var&, const juce::var&) -> juce::var { return "dup3"; });
        addFunction1 ("dup", [] (ApiClass*, const juce::var&) -> juce::var { return "dup1"; });
        addFunction2 ("pair", [] (ApiClass*, const juce::var&, const juce::var&) -> juce::var { return "pair2"; });
        addFunction0 ("pair", [] (ApiClass*) -> juce::var { return "pair0"; });
        addFunction1 ("same", [] (ApiClass*, const juce::var&) -> juce::var { return "method"; });
        addFunction1 ("fail", [] (ApiClass*, const juce::var&) -> juce::var { throw juce::String ("failed"); });
        addPureFunction ("one");
    }

    juce::Identifier getObjectName() const override   { return name; }

    juce::Identifier name;
};

/** An engine with the API classes "Api" and "Shadowed", a `Globals` object, the callbacks
    onNoteOn (one parameter) and onControl (two), root constants and registers, a namespace NS and
    an embedded project-script collection. Script text goes through the real parser.
*/
struct ScriptFixture
{
    ScriptFixture()
    {
        engine.registerApiClass (new TestApi ("Api"));
        engine.registerApiClass (new TestApi ("Shadowed"));

        data().globals = new juce::DynamicObject();
        data().globals->setProperty ("Api", 99);
        data().globals->setProperty ("g", 5);
        data().globals->setProperty ("m", 6);

        data().callbacks.add (new RootObject::Callback ("onNoteOn", 1));
        data().callbacks.add (new RootObject::Callback ("onControl", 2));

        data().constObjects.add ({ "c", 1 });
        data().constObjects.add ({ "shadow", 2 });
        data().constObjects.add ({ "x", 20 });
        data().varRegister.addRegister ("shadow", 3);
        data().varRegister.addRegister ("rg", 4);
        data().varRegister.addRegister ("Shadowed", 5);

        ns = new RootObject::JavascriptNamespace ("NS");
        ns->constObjects.add ({ "x", 10 });
        ns->varRegister.addRegister ("r", 40);
        data().namespaces.add (ns.get());

        data().externalScriptResolver = [this] (const juce::String& reference)
        {
            const auto it = projectScripts.find (reference);
            return it != projectScripts.end() ? it->second : juce::String();
        };

        data().warningHandler = [this] (const juce::String& w) { warnings.add (w); };
    }

    RootObject::QuorSpecialData& data()      { return engine.getRootObject()->getSpecialData(); }
    RootObject::Callback& callback (const char* name)  { return *data().findCallback (name); }

    /** The whole text as one expression, resolved in the root (or `inNamespace`) and, when
        given, in the body of that callback.
    */
    std::unique_ptr<RootObject::Expression> parse (const juce::String& text, const juce::Identifier& inCallback = {},
                                                   RootObject::JavascriptNamespace* inNamespace = nullptr)
    {
        RootObject::ExpressionTreeBuilder builder (text, {});
        builder.setupRootObject (data());
        builder.currentlyParsedCallback = inCallback;

        if (inNamespace != nullptr)
            builder.currentNamespace = inNamespace;

        auto e = builder.parseAssignmentLevel();
        builder.expectToken (TokenKind::eof);
        return e;
    }

    std::unique_ptr<RootObject::BlockStatement> parseScript (const juce::String& text, const juce::String& file = {})
    {
        RootObject::ExpressionTreeBuilder builder (text, file);
        builder.setupRootObject (data());
        return builder.parseScript();
    }

    /** "type value" of the evaluated expression, or "error: message". */
    juce::String run (const juce::String& text, const juce::Identifier& inCallback = {})
    {
        return capture ([&] { return ExpressionFixture::describe (parse (text, inCallback)->getResult (scope)); });
    }

    /** The error text of parsing the script, or "ok". */
    juce::String scriptError (const juce::String& text, const juce::String& file = {})
    {
        return capture ([&] { parseScript (text, file); return juce::String ("ok"); });
    }

    template <typename Function>
    static juce::String capture (Function&& f)
    {
        try
        {
            return f();
        }
        catch (const RootObject::Error& e)
        {
            return "error: " + e.errorMessage;
        }
        catch (const juce::String& message)
        {
            return "error: " + message;
        }
    }

    QuorJavascriptEngine engine;
    RootObject::JavascriptNamespace::Ptr ns;
    std::map<juce::String, juce::String> projectScripts;
    juce::StringArray warnings;
    juce::DynamicObject::Ptr variables { new juce::DynamicObject() };
    RootObject::Scope scope { nullptr, engine.getRootObject(), variables };
};

/** The class name of a node, for tables of resolved names. */
inline juce::String kindOf (RootObject::Statement* s)
{
    using R = RootObject;

    if (s == nullptr)                                               return "none";
    if (dynamic_cast<R::ConstReference*> (s) != nullptr)            return "ConstReference";
    if (dynamic_cast<R::RegisterName*> (s) != nullptr)              return "RegisterName";
    if (dynamic_cast<R::GlobalReference*> (s) != nullptr)           return "GlobalReference";
    if (dynamic_cast<R::CallbackParameterReference*> (s) != nullptr) return "CallbackParameterReference";
    if (dynamic_cast<R::CallbackLocalReference*> (s) != nullptr)    return "CallbackLocalReference";
    if (dynamic_cast<R::ApiConstant*> (s) != nullptr)               return "ApiConstant";
    if (dynamic_cast<R::ApiCall*> (s) != nullptr)                   return "ApiCall";
    if (dynamic_cast<R::UnqualifiedName*> (s) != nullptr)           return "UnqualifiedName";
    if (dynamic_cast<R::DotOperator*> (s) != nullptr)               return "DotOperator";
    if (dynamic_cast<R::AnonymousFunctionWithCapture*> (s) != nullptr) return "AnonymousFunctionWithCapture";
    if (dynamic_cast<R::LiteralValue*> (s) != nullptr)              return "LiteralValue";
    if (dynamic_cast<R::BlockStatement*> (s) != nullptr)            return "BlockStatement";
    if (dynamic_cast<R::ScopedLocker*> (s) != nullptr)              return "ScopedLocker";
    if (dynamic_cast<R::ScopedSetter*> (s) != nullptr)              return "ScopedSetter";
    if (dynamic_cast<R::ScopedBypasser*> (s) != nullptr)            return "ScopedBypasser";
    if (dynamic_cast<R::ScopedSuspender*> (s) != nullptr)           return "ScopedSuspender";
    if (dynamic_cast<R::Assignment*> (s) != nullptr)                return "Assignment";
    if (dynamic_cast<R::SelfAssignment*> (s) != nullptr)            return "SelfAssignment";
    if (dynamic_cast<R::Expression*> (s) != nullptr)                return "Expression";
    return "Statement";
}

} // namespace quor::test
