#include "dsp_graph/core/ParameterData.h"
#include "dsp_graph/core/RangeHelpers.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/ProductNetworkFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dravix;
using RangeHelpers::IdSet;

namespace
{

/** The stored "Gain" parameter of the product's first svf node. */
juce::ValueTree findProductSvfGain()
{
    auto network = juce::ValueTree::fromXml (productNetworkXml);
    juce::ValueTree found;

    std::function<void (juce::ValueTree)> search = [&] (juce::ValueTree v)
    {
        if (v.hasType (TreeIds::Parameter) && v[TreeIds::ID].toString() == "Gain" && ! found.isValid())
            found = v;

        for (auto c : v)
            search (c);
    };

    search (network);
    return found;
}

void expectRange (const InvertibleRange& r, double start, double end, double interval, double skew, bool inverted)
{
    EXPECT_DOUBLE_EQ (r.range.start, start);
    EXPECT_DOUBLE_EQ (r.range.end, end);
    EXPECT_DOUBLE_EQ (r.range.interval, interval);
    EXPECT_DOUBLE_EQ (r.range.skew, skew);
    EXPECT_EQ (r.inverted, inverted);
    EXPECT_FALSE (r.isIdentity);
}

} // namespace

TEST (RangeHelpers, StoresAndReadsRangesInEveryIdSet)
{
    struct Case { InvertibleRange stored; InvertibleRange read; };

    const Case cases[] = {
        { { 20.0, 20000.0, 0.0, 0.2, true }, { 20.0, 20000.0, 0.0, 0.2, true } },
        { { 5.0, 5.0, 0.5, 1.0, false },     { 5.0, 5.01, 0.5, 1.0, false } },
        { { 0.0, 10.0, 10.0, 0.0, false },   { 0.0, 10.0, 1.0, 0.001, false } },
        { { 0.0, 1.0, -2.0, 250.0, false },  { 0.0, 1.0, 0.0, 100.0, false } },
    };

    for (int s = 0; s < (int) IdSet::numIdSets; ++s)
    {
        const auto set = (IdSet) s;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "set " << s << " start " << c.stored.range.start);

            juce::var object (42);
            RangeHelpers::storeDoubleRangeToObject (object, c.stored, set);
            const auto fromObject = RangeHelpers::getDoubleRangeFromObject (object, set);
            expectRange (fromObject, c.read.range.start, c.read.range.end, c.read.range.interval, c.read.range.skew, c.read.inverted);

            if (set == IdSet::Dravix)
            {
                juce::ValueTree tree (TreeIds::Parameter);
                RangeHelpers::storeDoubleRange (tree, c.stored, nullptr);
                EXPECT_EQ (RangeHelpers::isInverted (tree), c.stored.inverted);
                const auto fromTree = RangeHelpers::getDoubleRange (tree, set);
                expectRange (fromTree, c.read.range.start, c.read.range.end, c.read.range.interval, c.read.range.skew, c.read.inverted);
            }
        }
    }
}

TEST (RangeHelpers, InvertedRangeIsStoredSwappedInTheTree)
{
    juce::ValueTree tree (TreeIds::Parameter);
    RangeHelpers::storeDoubleRange (tree, { 20.0, 20000.0, 0.0, 1.0, true }, nullptr);

    EXPECT_EQ ((double) tree[TreeIds::MinValue], 20000.0);
    EXPECT_EQ ((double) tree[TreeIds::MaxValue], 20.0);
    EXPECT_FALSE (tree.hasProperty (TreeIds::Inverted));
}

TEST (RangeHelpers, MissingAndNonFiniteValuesReadAsDefaults)
{
    expectRange (RangeHelpers::getDoubleRange (juce::ValueTree (TreeIds::Parameter)), 0.0, 1.0, 0.0, 1.0, false);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    juce::ValueTree tree (TreeIds::Parameter, { { TreeIds::MinValue, nan }, { TreeIds::MaxValue, inf } });
    expectRange (RangeHelpers::getDoubleRange (tree), 0.0, 1.0, 0.0, 1.0, false);

    // Outside the network tree's set, the ends are never swapped and a missing skew has no default.
    auto* o = new juce::DynamicObject();
    o->setProperty ("Start", 1.0);
    o->setProperty ("End", 0.0);
    expectRange (RangeHelpers::getDoubleRangeFromObject (juce::var (o), IdSet::MidiAutomation), 1.0, 0.0, 0.0, 0.001, false);
}

TEST (RangeHelpers, RangeIdsFollowTheirSet)
{
    EXPECT_EQ (RangeHelpers::getRangeIds (true, IdSet::MidiAutomationFull),
               (juce::Array<juce::Identifier> { "FullStart", "FullEnd", "Interval", "Skew", "Value" }));
    EXPECT_TRUE (RangeHelpers::getRangeIds (false, (IdSet) 7).isEmpty());
    EXPECT_EQ (RangeHelpers::getIdSetFromName ("unknown"), IdSet::Dravix);
}

TEST (RangeHelpers, TheProductSvfGainReadsAsAnInvertedDecibelRange)
{
    const auto gain = findProductSvfGain();
    ASSERT_TRUE (gain.isValid());

    EXPECT_TRUE (RangeHelpers::isInverted (gain));
    expectRange (RangeHelpers::getDoubleRange (gain), -100.0, 0.0, 0.1, 5.422270979580217, true);
}

TEST (ParameterData, BuildsTheParameterTreeInItsPropertyOrder)
{
    parameter::data d ("Frequency", { 20.0, 20000.0, 0.0, 0.2, true });
    d.setDefaultValue (1000.0f);

    const auto tree = d.createValueTree();
    const juce::Identifier order[] = { TreeIds::MaxValue, TreeIds::MinValue, TreeIds::StepSize, TreeIds::SkewFactor, TreeIds::ID, TreeIds::Value };

    ASSERT_EQ (tree.getNumProperties(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tree.getPropertyName (i), order[i]);

    EXPECT_EQ (tree[TreeIds::ID].toString(), "Frequency");
    EXPECT_EQ ((double) tree[TreeIds::Value], 1000.0);

    const parameter::data longName (juce::String::repeatedString ("x", 40));
    EXPECT_EQ (longName.createValueTree()[TreeIds::ID].toString(), "");
    EXPECT_TRUE (longName.hasName);
}
