#include "ExpressionTestHelpers.h"

namespace quor::test
{

TEST (ComparisonOperators, CompareByOperandType)
{
    ExpressionFixture f;
    auto* o = new juce::DynamicObject();
    f.variables->setProperty ("o", o);
    f.variables->setProperty ("o2", new juce::DynamicObject());
    f.variables->setProperty ("a1", juce::Array<juce::var> { 1, 2 });
    f.variables->setProperty ("a2", juce::Array<juce::var> { 1, 2 });
    f.variables->setProperty ("one", juce::Array<juce::var> { 1 });
    f.variables->setProperty ("two", juce::Array<juce::var> { 2 });
    f.variables->setProperty ("empty", "");
    f.variables->setProperty ("zero", "0");
    f.variables->setProperty ("nan", std::numeric_limits<double>::quiet_NaN());
    f.addBuffer ("buf", 4, 0.0f);

    expectCases (f, {
        { "undefined == 0",         "bool true" },
        { "undefined == null",      "bool true" },
        { "undefined == false",     "bool true" },
        { "undefined === null",     "bool false" },
        { "undefined === undefined", "bool true" },
        { "null === null",          "bool true" },
        { "1 == 1.0",               "bool true" },
        { "1 == true",              "bool true" },
        { "1 === 1.0",              "bool false" },
        { "1 === true",             "bool false" },
        { "1 !== 1.0",              "bool true" },
        { "\"5\" == 5",             "bool true" },
        { "5 == \"5\"",             "bool true" },
        { "\"5\" === 5",            "bool false" },
        { "\"10\" < 9",             "bool true" },
        { "10 < \"9\"",             "bool true" },
        { "10 < 9",                 "bool false" },
        { "2 <= 2",                 "bool true" },
        { "\"b\" > \"a\"",          "bool true" },
        { "\"a\" >= \"b\"",         "bool false" },
        { "nan < 1",                "bool false" },
        { "nan != nan",             "bool true" },
        { "a1 == a2",               "bool true" },
        { "a1 === a2",              "bool true" },
        { "a1 == one",              "bool false" },
        { "o == o2",                "bool false" },
        { "o == o",                 "bool true" },
        { "o != o2",                "bool true" },
        { "o === buf",              "bool false" },
        { "buf == buf",             "bool true" },
        { "0 == buf",               "bool false" },
        { "0 == o",                 "bool false" },
        { "one < two",              "error: '<' is not allowed on the Array type" },
        { "o >= 1",                 "error: '>=' is not allowed on the Object type" },
        { "!empty",                 "bool false" },
        { "!zero",                  "bool true" },
        { "!x",                     "bool true" },
    });
}

TEST (LogicalOperators, ShortCircuitAndYieldBooleans)
{
    ExpressionFixture f;
    int numCalls = 0;
    f.variables->setMethod ("f", [&numCalls] (const juce::var::NativeFunctionArgs&) -> juce::var { ++numCalls; return 1; });

    struct Case { const char* text; const char* expected; int calls; };

    for (auto c : { Case { "false && f()", "bool false", 0 }, Case { "true || f()", "bool true", 0 },
                    Case { "true && f()", "bool true", 1 }, Case { "false || f()", "bool true", 1 },
                    Case { "0 || \"x\"", "bool true", 0 }, Case { "1 && 0", "bool false", 0 },
                    Case { "1 && \"\"", "bool false", 0 } })
    {
        numCalls = 0;
        EXPECT_EQ (f.run (c.text), c.expected) << c.text;
        EXPECT_EQ (numCalls, c.calls) << c.text;
    }
}

} // namespace quor::test
