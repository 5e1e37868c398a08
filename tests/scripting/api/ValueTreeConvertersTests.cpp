#include "scripting/api/ValueTreeConverters.h"

#include <gtest/gtest.h>

#include <limits>

namespace converters = quor::ValueTreeConverters;

namespace
{
juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

juce::String toJson (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}

juce::String toXml (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
}

juce::ValueTree fromXml (const juce::String& xml)
{
    return juce::ValueTree::fromXml (xml);
}

int depthOf (const juce::ValueTree& tree)
{
    int deepest = 0;

    for (const auto& child : tree)
        deepest = juce::jmax (deepest, 1 + depthOf (child));

    return deepest;
}
} // namespace

TEST (ValueTreeConverters, ConvertsScriptValuesToTrees)
{
    struct Case
    {
        const char* json;
        const char* type;
        const char* expectedXml;
    };

    const Case cases[] = {
        { R"({"a": 1, "b": "x", "c": {"d": 2}, "e": [3, {"f": 4}]})", "Root",
          R"(<Root a="1" b="x"><c d="2"/><e><e value="3"/><e f="4"/></e></Root>)" },
        { "42", "t", "<t/>" },
        { R"("text")", "t", "<t/>" },
        { "[]", "t", "<t/>" },
        { "[1, 2]", "t", R"(<t><t value="1"/><t value="2"/></t>)" },
        { R"({"items": [[1, 2]]})", "Root", R"(<Root><items><items><items><items value="1"/><items value="2"/></items></items></items></Root>)" },
        { R"({"items": [1, 2]})", "items", R"(<items><items><items value="1"/><items value="2"/></items></items>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto tree = converters::convertDynamicObjectToValueTree (parse (c.json), c.type);
        EXPECT_FALSE (tree.getParent().isValid());
        EXPECT_EQ (toXml (tree), c.expectedXml);
    }
}

TEST (ValueTreeConverters, KeepsPlainPropertyTypes)
{
    const auto tree = converters::convertDynamicObjectToValueTree (parse (R"({"i": 1, "d": 2.5, "b": true, "s": "7"})"), "Root");

    EXPECT_TRUE (tree["i"].isInt());
    EXPECT_TRUE (tree["d"].isDouble());
    EXPECT_TRUE (tree["b"].isBool());
    EXPECT_TRUE (tree["s"].isString());
}

TEST (ValueTreeConverters, RoundTripsAsDocumented)
{
    struct Case
    {
        const char* json;
        const char* type;
        const char* expectedJson;
    };

    const Case cases[] = {
        { R"({"a": 1, "b": "x", "c": {"d": 2}, "e": [3, {"f": 4}]})", "Root", R"({"a": 1, "b": "x", "c": {"d": 2}, "e": [3, {"f": 4}]})" },
        { "[]", "t", "{}" },
        { "[1, 2]", "t", "[1, 2]" },
        { "[7]", "t", "[7]" },
        { R"({"items": [[1, 2]]})", "Root", R"({"items": [[[1, 2]]]})" },
        { R"([{"value": 5}, {"f": 4}])", "t", R"([5, {"f": 4}])" },
        { R"({"items": [1, 2]})", "items", "[[1, 2]]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto tree = converters::convertDynamicObjectToValueTree (parse (c.json), c.type);
        EXPECT_EQ (toJson (converters::convertValueTreeToDynamicObject (tree)), toJson (parse (c.expectedJson)));
    }
}

TEST (ValueTreeConverters, ConvertsTreesToScriptValues)
{
    struct Case
    {
        const char* xml;
        const char* expectedJson;
    };

    const Case cases[] = {
        { R"(<List><Controller a="1"/><Controller a="2"/></List>)", R"([{"a": 1}, {"a": 2}])" },
        { "<Root><a/><b/></Root>", R"({"a": {}, "b": {}})" },
        { R"(<Root p="1"><p q="2"/></Root>)", R"({"p": {"q": 2}})" },
        { R"(<Root><c v="1"/><d/><c v="2"/></Root>)", R"({"c": {"v": 2}, "d": {}})" },
        { R"(<Root n="42" x="-3.5" s="1.2.3"/>)", R"({"n": 42, "x": -3.5, "s": "1.2.3"})" },
        { R"(<t><t value="3" other="4"/></t>)", R"([{"value": 3, "other": 4}])" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        const auto tree = fromXml (c.xml);
        ASSERT_TRUE (tree.isValid());
        EXPECT_EQ (toJson (converters::convertValueTreeToDynamicObject (tree)), toJson (parse (c.expectedJson)));
    }

    const auto fromInvalid = converters::convertValueTreeToDynamicObject ({});
    ASSERT_NE (fromInvalid.getDynamicObject(), nullptr);
    EXPECT_TRUE (fromInvalid.getDynamicObject()->getProperties().isEmpty());
}

TEST (ValueTreeConverters, RecognisesArrayLikeTrees)
{
    struct Case
    {
        const char* xml;
        bool expected;
    };

    const Case cases[] = {
        { "<t><t/></t>", true },
        { "<t><u/></t>", false },
        { "<t><u/><u/></t>", true },
        { "<t><u/><v/></t>", false },
        { "<t><u/><u/><v/></t>", false },
        { R"(<t a="1"><t/></t>)", false },
        { "<t/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        EXPECT_EQ (converters::isArrayLikeTree (fromXml (c.xml)), c.expected);
    }

    EXPECT_FALSE (converters::isArrayLikeTree ({}));
}

TEST (ValueTreeConverters, ConvertsOnlyNumericStrings)
{
    enum class Kind { integer, largeInteger, real, text, boolean };

    struct Case
    {
        juce::var input;
        Kind kind;
        juce::var expected;
    };

    const Case cases[] = {
        { "42", Kind::integer, 42 },
        { "-3.5", Kind::real, -3.5 },
        { ".5", Kind::real, 0.5 },
        { "3000000000", Kind::largeInteger, (juce::int64) 3000000000 },
        { "-2147483648", Kind::largeInteger, (juce::int64) -2147483648LL },
        { "2147483647", Kind::integer, 2147483647 },
        { "99999999999999999999", Kind::largeInteger, std::numeric_limits<juce::int64>::max() },
        { "-", Kind::integer, 0 },
        { "1-2", Kind::integer, 1 },
        { "1e5", Kind::text, "1e5" },
        { "1.2.3", Kind::text, "1.2.3" },
        { "12a", Kind::text, "12a" },
        { "", Kind::text, "" },
        { juce::String::fromUTF8 ("4\xc2\xb2"), Kind::text, juce::String::fromUTF8 ("4\xc2\xb2") },
        { true, Kind::boolean, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.toString());
        const auto result = converters::convertNumericString (c.input);

        switch (c.kind)
        {
            case Kind::integer:      EXPECT_TRUE (result.isInt()); break;
            case Kind::largeInteger: EXPECT_TRUE (result.isInt64()); break;
            case Kind::real:         EXPECT_TRUE (result.isDouble()); break;
            case Kind::text:         EXPECT_TRUE (result.isString()); break;
            case Kind::boolean:      EXPECT_TRUE (result.isBool()); break;
        }

        EXPECT_EQ (result, c.expected);
    }
}

TEST (ValueTreeConverters, BuildsFlatTreesWithoutRecursion)
{
    struct Case
    {
        const char* json;
        const char* expectedXml;
    };

    const Case cases[] = {
        { R"([{"a": 1, "b": "x"}, 3, {"c": 2}])", R"(<MidiAutomation><Controller a="1" b="x"/><Controller/><Controller c="2"/></MidiAutomation>)" },
        { "[]", "<MidiAutomation/>" },
        { "5", "<MidiAutomation/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (toXml (converters::convertVarArrayToFlatValueTree (parse (c.json), "MidiAutomation", "Controller")), c.expectedXml);
    }

    const auto tree = converters::convertVarArrayToFlatValueTree (parse (R"([{"data": [1, 2], "inner": {"x": 1}}])"), "samplemap", "sample");
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
    EXPECT_EQ (toJson (tree.getChild (0)["data"]), "[1, 2]");
    EXPECT_NE (tree.getChild (0)["inner"].getDynamicObject(), nullptr);
}

TEST (ValueTreeConverters, StopsAtTheDepthLimitForObjectsContainingThemselves)
{
    struct Case
    {
        const char* name;
        bool throughArray;
    };

    const Case cases[] = { { "directly", false }, { "through an array", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::DynamicObject::Ptr object = new juce::DynamicObject();
        object->setProperty ("plain", 1);
        object->setProperty ("self", c.throughArray ? juce::var (juce::Array<juce::var> { juce::var (object.get()) })
                                                    : juce::var (object.get()));

        const auto tree = converters::convertDynamicObjectToValueTree (juce::var (object.get()), "Root");
        object->removeProperty ("self");

        EXPECT_EQ (depthOf (tree), converters::maximumNestingDepth);
        EXPECT_EQ ((int) tree["plain"], 1);
    }
}
