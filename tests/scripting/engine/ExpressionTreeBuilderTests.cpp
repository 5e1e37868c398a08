#include "ExpressionTestHelpers.h"

#include "scripting/engine/OptimizationPass.h"

namespace quor::test
{

namespace
{
    template <typename Node>
    Node* as (RootObject::Statement* s)
    {
        return dynamic_cast<Node*> (s);
    }

    juce::String nameOf (RootObject::Statement* s)
    {
        auto* e = dynamic_cast<RootObject::Expression*> (s);
        return e != nullptr ? e->getVariableName().toString() : juce::String();
    }
}

TEST (ExpressionTreeBuilder, GroupsByPrecedence)
{
    ExpressionFixture f;

    for (auto [name, value] : { std::pair { "a", 1 }, { "b", 2 }, { "c", 3 }, { "d", 4 }, { "e", 5 }, { "t", 1 }, { "z", 0 } })
        f.variables->setProperty (name, value);

    expectCases (f, {
        { "1 << 2 == 4",            "int 1" },
        { "2 * 3 << 1 + 1",         "int 24" },
        { "a << b << c",            "int 65536" },
        { "a + b << c + d",         "int 384" },
        { "1 < 2 < 3",              "bool true" },
        { "3 > 2 > 1",              "bool false" },
        { "a == b != c",            "bool true" },
        { "-2 * 3",                 "int -6" },
        { "- -2",                   "int 2" },
        { "!0",                     "bool true" },
        { "!5",                     "bool false" },
        { "!!5",                    "bool true" },
        { "typeof x + 1",           "string undefined1" },
        { "typeof a",               "string number" },
        { "typeof \"s\"",           "string string" },
        { "typeof null",            "string void" },
        { "z ? b : z ? d : e",      "int 5" },
        { "t ? b : z ? d : e",      "int 2" },
        { "a == a ? c : d",         "int 3" },
        { "t && z ? c : d",         "int 4" },
        { "1 | 2 && 0",             "bool false" },
        { "2 + 3 * 4 - 6 / 2",      "double 11" },
        { "(2 + 3) * 4",            "int 20" },
        { "a += b += 1",            "int 4" },
        { "b",                      "int 3" },
        { "x in c",                 "int 3" },
    });
}

TEST (ExpressionTreeBuilder, BuildsSuffixChainsAndIncrements)
{
    {
        auto e = ExpressionFixture::parse ("x[1][2].y(3)");
        auto* call = as<RootObject::FunctionCall> (e.get());
        ASSERT_NE (call, nullptr);
        ASSERT_EQ (call->arguments.size(), 1u);
        EXPECT_NE (as<RootObject::LiteralValue> (call->arguments[0].get()), nullptr);

        auto* dot = as<RootObject::DotOperator> (call->object.get());
        ASSERT_NE (dot, nullptr);
        EXPECT_EQ (dot->child.toString(), "y");

        auto* outer = as<RootObject::ArraySubscript> (dot->parent.get());
        ASSERT_NE (outer, nullptr);
        auto* inner = as<RootObject::ArraySubscript> (outer->object.get());
        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (nameOf (inner->object.get()), "x");
    }

    {
        auto e = ExpressionFixture::parse ("f(1, 2,)");
        auto* call = as<RootObject::FunctionCall> (e.get());
        ASSERT_NE (call, nullptr);
        EXPECT_EQ (call->arguments.size(), 2u);
        EXPECT_EQ (as<RootObject::FunctionCall> (ExpressionFixture::parse ("f()").get())->arguments.size(), 0u);
    }

    {
        auto e = ExpressionFixture::parse ("++a[i]");
        auto* increment = as<RootObject::SelfAssignment> (e.get());
        ASSERT_NE (increment, nullptr);
        EXPECT_EQ (as<RootObject::PostAssignment> (e.get()), nullptr);
        ASSERT_NE (as<RootObject::AdditionOp> (increment->operation.get()), nullptr);
        EXPECT_NE (as<RootObject::ArraySubscript> (&increment->getTarget()), nullptr);
    }

    {
        // No suffix follows a postfix increment: the "." is left to the caller.
        RootObject::ExpressionTreeBuilder builder ("a++.b", {});
        auto e = builder.parseAssignmentLevel();
        EXPECT_NE (as<RootObject::PostAssignment> (e.get()), nullptr);
        EXPECT_EQ (builder.currentType, TokenKind::dot);
    }
}

TEST (ExpressionTreeBuilder, EvaluatesCallsSubscriptsAndMembers)
{
    ExpressionFixture f;
    auto* o = new juce::DynamicObject();
    o->setProperty ("v", 7);
    o->setMethod ("twice", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        return static_cast<int> (args.arguments[0]) * 2 + static_cast<int> (args.thisObject["v"]);
    });
    f.variables->setProperty ("o", o);
    f.variables->setProperty ("arr", juce::Array<juce::var> { 10, juce::Array<juce::var> { 20, 30 } });
    f.variables->setMethod ("fail", [] (const juce::var::NativeFunctionArgs&) -> juce::var { throw juce::String ("native failure"); });
    f.addBuffer ("buf", 2, 0.5f);

    expectCases (f, {
        { "o.v",                    "int 7" },
        { "o.twice(3)",             "int 13" },
        { "o.w = 2",                "int 2" },
        { "o.w",                    "int 2" },
        { "arr[1][0]",              "int 20" },
        { "arr[0] = 11",            "int 11" },
        { "arr[0]",                 "int 11" },
        { "arr[5]",                 "void" },
        { "buf[1]",                 "double 0.5" },
        { "buf[2]",                 "error: Buffer (size: 2), Max: 0.500, RMS: 0.500 Error: Invalid get sample index: 2" },
        { "fail()",                 "error: native failure" },
        { "o.v()",                  "error: This expression is not a function!" },
        { "missing",                "undefined" },
    });
}

TEST (ExpressionTreeBuilder, DropsConsoleExpressions)
{
    ExpressionFixture f;
    int numCalls = 0;
    auto* console = new juce::DynamicObject();
    console->setMethod ("print", [&numCalls] (const juce::var::NativeFunctionArgs&) -> juce::var { ++numCalls; return 1; });
    f.variables->setProperty ("Console", console);

    EXPECT_EQ (f.run ("Console.print(1)"), "undefined");
    EXPECT_EQ (numCalls, 0);
    EXPECT_EQ (f.run ("Console.x = 1"), "int 1");
    EXPECT_EQ (f.run ("Console.x"), "undefined");
}

TEST (ExpressionTreeBuilder, ReportsMalformedExpressions)
{
    ExpressionFixture f;

    expectCases (f, {
        { "f(1 2)",                 "error: Found literal when expecting ','" },
        { "a[1",                    "error: Found eof when expecting ']'" },
        { "(1",                     "error: Found eof when expecting ')'" },
        { "a.+",                    "error: Found '+' when expecting identifier" },
        { "f(,)",                   "error: Found ',' when expecting an expression" },
        { "a ? b",                  "error: Found eof when expecting ':'" },
        { "*",                      "error: Found '*' when expecting an expression" },
    });
}

TEST (ExpressionTreeBuilder, ReportsTooDeepNestingAsAScriptError)
{
    ExpressionFixture f;
    constexpr int n = 100000;

    juce::String brackets, negations, chain, calls, shifts;
    brackets << juce::String::repeatedString ("(", n) << "1" << juce::String::repeatedString (")", n);
    negations << juce::String::repeatedString ("- ", n) << "1";
    chain << juce::String::repeatedString ("1 + ", n) << "1";
    calls << juce::String::repeatedString ("f(", n) << juce::String::repeatedString (")", n);
    shifts << juce::String::repeatedString ("1 << ", n) << "1";

    for (const auto& text : { brackets, negations, chain, calls, shifts })
        EXPECT_EQ (f.run (text), "error: Expression nested too deeply") << text.substring (0, 10);

    // Just inside the limit, trees parse, run and are destroyed.
    const auto depth = RootObject::ExpressionTreeBuilder::maxNestingDepth - 2;
    EXPECT_EQ (f.run (juce::String::repeatedString ("(", depth) + "1" + juce::String::repeatedString (")", depth)), "int 1");
    EXPECT_EQ (f.run (juce::String::repeatedString ("- ", depth) + "1"), "int 1");
    EXPECT_EQ (f.run (juce::String::repeatedString ("1 + ", depth) + "1"), "int " + juce::String (depth + 1));
}

//==============================================================================
namespace
{
    /** Folds every constant subtree into a literal of its value. */
    struct ConstantFolding : public RootObject::OptimizationPass
    {
        juce::String getPassName() const override { return "constant folding"; }

        std::unique_ptr<RootObject::Statement> getOptimizedStatement (RootObject::Statement*, RootObject::Statement* s) override
        {
            auto* e = dynamic_cast<RootObject::Expression*> (s);

            if (e == nullptr || ! e->isConstant() || dynamic_cast<RootObject::LiteralValue*> (e) != nullptr)
                return nullptr;

            const RootObject::Scope noScope (nullptr, nullptr, nullptr);
            return std::make_unique<RootObject::LiteralValue> (e->location, e->getResult (noScope));
        }
    };
}

TEST (SyntaxTree, PassesFoldConstantSubtrees)
{
    ExpressionFixture f;
    f.variables->setProperty ("x", 10);

    auto tree = ExpressionFixture::parse ("x + 2 * 3 - (4 << 1) + (x ? 1 + 1 : 2)");
    ConstantFolding pass;

    // "2 * 3", "4 << 1" and "1 + 1"; nothing that reads x.
    EXPECT_EQ (pass.executePass (tree.get()), 3);
    EXPECT_EQ (ExpressionFixture::describe (tree->getResult (f.scope)), "int 10");

    auto* top = as<RootObject::AdditionOp> (tree.get());
    ASSERT_NE (top, nullptr);
    auto* sub = as<RootObject::SubtractionOp> (top->left.get());
    ASSERT_NE (sub, nullptr);
    EXPECT_NE (as<RootObject::LiteralValue> (sub->right.get()), nullptr);

    // An assignment target is a place: it is never replaced.
    auto assignment = ExpressionFixture::parse ("x = 1 + 2");
    EXPECT_EQ (pass.executePass (assignment.get()), 1);
    std::unique_ptr<RootObject::Statement> holder (new RootObject::LiteralValue ({}, 1));
    auto* a = as<RootObject::Assignment> (assignment.get());
    EXPECT_FALSE (a->replaceChildStatement (holder, a->target.get()));
    EXPECT_NE (holder, nullptr);
}

TEST (SyntaxTree, StatementsPerformNormally)
{
    ExpressionFixture f;
    f.variables->setProperty ("x", 1);

    auto e = ExpressionFixture::parse ("x = 5");
    juce::var returned;
    EXPECT_EQ (e->perform (f.scope, &returned), RootObject::Statement::PerformResult::normal);
    EXPECT_EQ (f.run ("x"), "int 5");
    EXPECT_TRUE (returned.isVoid());

    RootObject::Statement plain ({});
    EXPECT_EQ (plain.perform (f.scope, &returned), RootObject::Statement::PerformResult::normal);
    EXPECT_EQ (plain.getChildStatement (0), nullptr);
}

} // namespace quor::test
