#include "ScriptTestHelpers.h"

namespace quor::test
{

TEST (NameResolution, ShadowsInTheLanguagesOrder)
{
    ScriptFixture f;
    f.callback ("onNoteOn").parameters[0] = "m";
    f.callback ("onNoteOn").parameters[1] = {};
    f.callback ("onControl").parameters[0] = "number";
    f.callback ("onControl").localValues.set ("loc", 8);

    struct Case { const char* text; const char* callback; const char* kind; const char* value; };

    for (const auto& c : std::initializer_list<Case> {
             { "shadow",        "",          "ConstReference",             "int 2" },    // const over register
             { "rg",            "",          "RegisterName",               "int 4" },
             { "Shadowed",      "",          "RegisterName",               "int 5" },    // register over API class
             { "Api.Version",   "",          "ApiConstant",                "int 3" },    // API class over global
             { "g",             "",          "GlobalReference",            "int 5" },
             { "m",             "onNoteOn",  "GlobalReference",            "int 6" },    // global over callback parameter
             { "number",        "onControl", "CallbackParameterReference", "void" },
             { "loc",           "onControl", "CallbackLocalReference",     "int 8" },
             { "number",        "",          "UnqualifiedName",            "undefined" },
             { "root.x",        "",          "ConstReference",             "int 20" },
             { "NS.x",          "",          "ConstReference",             "int 10" },
             { "NS.c",          "",          "ConstReference",             "int 1" },   // falls back to the root
             { "NS.r",          "",          "RegisterName",               "int 40" },
             { "unknown",       "",          "UnqualifiedName",            "undefined" } })
    {
        SCOPED_TRACE (c.text);
        std::unique_ptr<RootObject::Expression> e;
        EXPECT_EQ (ScriptFixture::capture ([&] { e = f.parse (c.text, *c.callback != 0 ? juce::Identifier (c.callback) : juce::Identifier()); return juce::String ("ok"); }), "ok");

        if (e == nullptr)
            continue;

        EXPECT_EQ (kindOf (e.get()), juce::String (c.kind)) << c.text;
        EXPECT_EQ (ExpressionFixture::describe (e->getResult (f.scope)), juce::String (c.value)) << c.text;
    }
}

TEST (NameResolution, ResolvesInsideANamespaceFirst)
{
    ScriptFixture f;

    for (auto text : { "x", "NS.x" })
        EXPECT_EQ (ExpressionFixture::describe (f.parse (text, {}, f.ns.get())->getResult (f.scope)), "int 10") << text;

    EXPECT_EQ (ExpressionFixture::describe (f.parse ("root.x", {}, f.ns.get())->getResult (f.scope)), "int 20");
    EXPECT_EQ (ExpressionFixture::describe (f.parse ("c", {}, f.ns.get())->getResult (f.scope)), "int 1");
}

TEST (NameResolution, ConstReferenceIsVoidOnceItsNamespaceIsGone)
{
    ScriptFixture f;
    auto e = f.parse ("NS.x");

    f.data().namespaces.clear();
    f.ns = nullptr;

    EXPECT_EQ (ExpressionFixture::describe (e->getResult (f.scope)), "void");
}

TEST (ApiMemberAccess, FindsConstantsFirstThenTheLowestSlotAndArity)
{
    ScriptFixture f;

    expectCases (f, {
        { "Api.same",               "int 7" },          // the constant; no "(" is read
        { "Api.zero()",             "int 10" },
        { "Api.one(4)",             "int 8" },
        { "Api.two(4, 5)",          "int 9" },
        { "Api.dup(1, 2, 3)",       "string dup3" },    // slot 0 before slot 1
        { "Api.pair()",             "string pair0" },   // same slot: the lowest arity
        { "Api.one(2) + 1",         "int 5" },
        { "Api.fail(1)",            "error: failed" },
        { "Api.nothing()",          "error: Function / constant not found: Api.nothing" },
        { "Api.one()",              "error: Call to Api.one(): argument number mismatch : 0 (Expected : 1)" },
        { "Api.one(1, 2)",          "error: Too many arguments in API call Api.one(). Expected: 1" },
        { "Api.zero(1)",            "error: Too many arguments in API call Api.zero(). Expected: 0" },
        { "Api.dup(1)",             "error: Call to Api.dup(): argument number mismatch : 1 (Expected : 3)" },
    });

    EXPECT_TRUE (f.parse ("Api.one(2)")->isConstant());
    EXPECT_FALSE (f.parse ("Api.two(2, 3)")->isConstant());
    EXPECT_FALSE (f.parse ("Api.one(unknown)")->isConstant());
}

TEST (Literals, ParseObjectsArraysAndTheirEdgeCases)
{
    ScriptFixture f;

    const auto object = f.parse ("{\"a b\": 1, c: [1, 2,], }")->getResult (f.scope);
    EXPECT_EQ (object["a b"], juce::var (1));
    EXPECT_EQ (object["c"].size(), 2);
    EXPECT_EQ (object["c"][1], juce::var (2));

    expectCases (f, {
        { "[1, 2,].length",         "undefined" },
        { "[1, 2,][1]",             "int 2" },
        { "{a: 1,}.a",              "int 1" },
        { "{1: 2}",                 "error: Found literal when expecting identifier" },
        { "{a 1}",                  "error: Found literal when expecting ':'" },
        { "[1 2]",                  "error: Found literal when expecting ','" },
        { "new X",                  "error: new is not supported anymore" },
        { "1 + function foo() {}",  "error: Inline functions definitions cannot have a name" },
        { "isDefined(unknown)",     "bool false" },
        { "isDefined(0)",           "bool true" },
        { "isDefined(null)",        "bool false" },
        { "isDefined(c)",           "bool true" },
        { "typeof function(a) {}",  "string object" },
        { "function [1 + 2] () {}", "error: Can't capture anonymous expressions" },
        { "%",                      "error: Found '%' when expecting an expression" },
    });
}

TEST (Literals, FunctionLiteralTakesNoSuffix)
{
    ScriptFixture f;
    RootObject::ExpressionTreeBuilder builder ("function(){}()", {});
    builder.setupRootObject (f.data());

    EXPECT_EQ (kindOf (builder.parseAssignmentLevel().get()), "LiteralValue");
    EXPECT_EQ (builder.currentType, TokenKind::openParen);
}

TEST (Literals, CapturingFunctionKeepsTheLastEvaluationsValues)
{
    ScriptFixture f;
    auto e = f.parse ("function [a, b] (x) { x; }");
    ASSERT_EQ (kindOf (e.get()), "AnonymousFunctionWithCapture");

    f.variables->setProperty ("b", "bee");
    f.variables->setProperty ("a", 1);
    const auto first = e->getResult (f.scope);
    f.variables->setProperty ("a", 2);
    const auto second = e->getResult (f.scope);

    auto* function = dynamic_cast<RootObject::FunctionObject*> (second.getObject());
    ASSERT_NE (function, nullptr);
    EXPECT_EQ (first.getObject(), second.getObject());
    EXPECT_EQ (function->capturedValues["a"], juce::var (2));
    EXPECT_EQ (function->capturedValues["b"], juce::var ("bee"));
}

TEST (Literals, FunctionValueRecordsItsTexts)
{
    struct Case { const char* program; const char* file; const char* sourceName; const char* signature; const char* text; };

    for (const auto& c : std::initializer_list<Case> {
             { "function(a, b) { a; }",         "",                          "onInit",    "(a, b)",    "(a, b) { a; }" },
             { "function() {}",                 "C:\\scripts\\sub/Helper.js", "Helper.js", "()",        "() {}" },
             { "function foo(x) { x; }",        "Scripts/foo.js",            "foo.js",    "foo(x)",    "foo(x) { x; }" } })
    {
        ScriptFixture f;
        RootObject::ExpressionTreeBuilder builder (juce::String ("/** Doc */ ") + c.program, c.file);
        builder.setupRootObject (f.data());
        builder.nextToken();    // past "function"

        juce::Identifier name;
        const auto value = builder.parseFunctionLiteral (name);
        auto* function = dynamic_cast<RootObject::FunctionObject*> (value.getObject());
        ASSERT_NE (function, nullptr);

        EXPECT_EQ (function->sourceName, juce::String (c.sourceName)) << c.program;
        EXPECT_EQ (function->signatureText, juce::String (c.signature)) << c.program;
        EXPECT_EQ (function->functionText, juce::String (c.text)) << c.program;
        EXPECT_EQ (function->comment, "Doc");
        EXPECT_TRUE (builder.lastComment.isEmpty());
    }

    // A program that is a function: its name is the source name.
    ScriptFixture f;
    RootObject::ExpressionTreeBuilder builder ("function helper(a) { a; }", {});
    builder.setupRootObject (f.data());
    builder.nextToken();
    juce::Identifier name;
    const auto value = builder.parseFunctionLiteral (name);
    EXPECT_EQ (name, juce::Identifier ("helper"));
    EXPECT_EQ (dynamic_cast<RootObject::FunctionObject*> (value.getObject())->sourceName, "helper");
    EXPECT_EQ (dynamic_cast<RootObject::FunctionObject*> (value.getObject())->codeOffset, 15);
}

} // namespace quor::test
