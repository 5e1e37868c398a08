#include "dsp_graph/core/ParameterCallbacks.h"
#include "dsp_graph/core/RangeHelpers.h"
#include "dsp_graph/core/TreeIds.h"

#include "dsp_graph/core/NetworkTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace dravix;
using namespace dravix::parameter;

namespace
{

/** A node object that keeps the last value it received. */
struct Receiver
{
    static void set (void* o, double v) { static_cast<Receiver*> (o)->value = v; }

    double value = -1.0;
    int numCalls = 0;
};

dynamic_base::Ptr makeTarget (Receiver& r, const InvertibleRange& range)
{
    dynamic_base::Ptr target = new dynamic_base ({ &r, Receiver::set });
    target->setRange (range);
    return target;
}

juce::ValueTree svfGainTree()
{
    return juce::ValueTree (TreeIds::Parameter, { { TreeIds::ID, "Gain" }, { TreeIds::MinValue, 0.0 }, { TreeIds::MaxValue, -100.0 },
                                                  { TreeIds::SkewFactor, 5.422270979580217 }, { TreeIds::StepSize, 0.1 } });
}

} // namespace

TEST (ParameterCallbacks, ARangeConvertingChainSendsEachTargetTheValueInItsOwnRange)
{
    struct Case { const char* what; InvertibleRange target; double sent; double expected; };

    const Case cases[] = {
        { "skewed frequency",        { 20.0, 20000.0, 0.0, 0.2 }, 0.5, 644.375 },
        { "step grid from 0",        { 0.0, 10.0, 1.0, 1.0 }, 0.55, 5.0 },
        { "step grid not from start",{ 0.5, 10.5, 1.0, 1.0 }, 0.5, 5.0 },
        { "inverted",                { 0.0, 1.0, 0.0, 1.0, true }, 0.25, 0.75 },
        { "gain fully up",           RangeHelpers::getDoubleRange (svfGainTree()), 1.0, -100.0 },
        { "below a skewed range",    { 20.0, 20000.0, 0.0, 0.2 }, -0.5, 20.0 },
        { "above an inverted skew",  RangeHelpers::getDoubleRange (svfGainTree()), 1.5, -100.0 },
    };

    for (const auto& c : cases)
    {
        Receiver r;
        juce::ReferenceCountedObjectPtr<dynamic_chain<true>> chain = new dynamic_chain<true>();
        chain->updateRange (juce::ValueTree (TreeIds::Parameter));
        chain->addTarget (makeTarget (r, c.target));

        chain->call (c.sent);

        EXPECT_TRUE (std::isfinite (r.value)) << c.what;
        EXPECT_NEAR (r.value, c.expected, 1e-9) << c.what;
        EXPECT_EQ (chain->getDisplayValue(), c.sent) << c.what;
    }
}

TEST (ParameterCallbacks, TheProductGainSendsMinusTwelveDecibelsFromTheMiddle)
{
    Receiver r;
    dynamic_base::Ptr target = new dynamic_base ({ &r, Receiver::set });
    target->updateRange (svfGainTree());

    dynamic_chain<true> chain;
    chain.addTarget (target);
    chain.call (0.5);

    EXPECT_NEAR (r.value, -12.0, 0.005);
}

TEST (ParameterCallbacks, UnscaledTargetsAndPlainChainsReceiveTheValueItself)
{
    Receiver scaled, unscaled, plain;

    dynamic_chain<true> chain;
    chain.setRange ({ 0.0, 2.0 });
    chain.addTarget (makeTarget (scaled, { 0.0, 100.0 }));
    chain.addTarget (makeTarget (unscaled, { 0.0, 100.0 }), true);
    chain.call (1.0);

    EXPECT_DOUBLE_EQ (scaled.value, 50.0);
    EXPECT_DOUBLE_EQ (unscaled.value, 1.0);

    dynamic_chain<false> forwarding;
    forwarding.addTarget (makeTarget (plain, { 0.0, 100.0 }));
    forwarding.call (0.3);
    EXPECT_DOUBLE_EQ (plain.value, 0.3);
}

TEST (ParameterCallbacks, AChainReachesEveryOneOfFortyTargets)
{
    Receiver receivers[40];
    dynamic_chain<true> chain;

    for (int i = 0; i < 40; ++i)
        chain.addTarget (makeTarget (receivers[i], { 0.0, (double) (i + 1) }), i == 39);

    chain.call (0.5);

    for (int i = 0; i < 39; ++i)
        EXPECT_DOUBLE_EQ (receivers[i].value, 0.5 * (i + 1)) << i;

    EXPECT_DOUBLE_EQ (receivers[39].value, 0.5);
    EXPECT_EQ (chain.getNumTargets(), 40);
}

TEST (ParameterCallbacks, IdentityIsMarkedOnlyForThePlainUnitRange)
{
    dynamic_base c;
    c.updateRange (juce::ValueTree (TreeIds::Parameter, { { TreeIds::StepSize, 0.5 } }));
    EXPECT_TRUE (c.getRange().isIdentity);

    c.updateRange (juce::ValueTree (TreeIds::Parameter, { { TreeIds::MinValue, 1.0 }, { TreeIds::MaxValue, 0.0 } }));
    EXPECT_FALSE (c.getRange().isIdentity);
    EXPECT_TRUE (c.getRange().inverted);
}

TEST (ParameterCallbacks, BypassRunsTheNodeFromHalfUpToOneIncluded)
{
    quor::test::TestController mc;
    dravix::test::ScriptModule module (&mc, false);
    DspNetwork::Ptr network (new DspNetwork (&module, juce::ValueTree (TreeIds::Network, { { TreeIds::ID, "net" } }), false));
    NodeBase::Ptr node (new dravix::test::TestNode (network.get(), juce::ValueTree (TreeIds::Node, { { TreeIds::ID, "n" } })));

    NodeBase::DynamicBypassParameter bypass (node.get());

    const std::pair<double, bool> cases[] = { { 0.49, true }, { 0.5, false }, { 1.0, false }, { 1.0001, true }, { 0.7, false } };

    for (auto [value, bypassed] : cases)
    {
        bypass.call (value);
        EXPECT_EQ (node->isBypassed(), bypassed) << value;
    }

    node = nullptr;
    bypass.call (0.0);
    EXPECT_EQ (bypass.getDisplayValue(), 0.0);
}

TEST (ParameterCallbacks, AHolderAdoptsPassThroughHoldersAndResendsTheLastValue)
{
    Receiver r;
    auto target = makeTarget (r, { 0.0, 1.0 });

    dynamic_base_holder::Ptr passThrough = new dynamic_base_holder (true);
    static_cast<dynamic_base_holder*> (passThrough.get())->setTarget (nullptr, target);

    dynamic_base_holder holder;
    holder.call (0.25);
    EXPECT_EQ (holder.getDisplayValue(), 0.25);
    EXPECT_EQ (r.value, 0.0);   // only the pass-through holder's own resend has arrived

    holder.setTarget (nullptr, passThrough);
    EXPECT_EQ (holder.getHeldCallback().get(), target.get());
    EXPECT_EQ (r.value, 0.25);

    holder.setTarget (nullptr, nullptr);
    holder.call (0.8);
    EXPECT_EQ (holder.getDisplayValue(), 0.8);
    EXPECT_EQ (r.value, 0.25);
    EXPECT_FALSE (holder.getRange().isIdentity);
}

TEST (ParameterCallbacks, ACallSeesAWholeRangeWhileAnotherThreadReplacesIt)
{
    Receiver r;
    auto target = makeTarget (r, { 0.0, 10.0 });
    dynamic_chain<true> chain;
    chain.addTarget (target);

    std::atomic<bool> done { false };

    std::thread editor ([&]
    {
        for (int i = 0; i < 2000; ++i)
            target->setRange ((i & 1) != 0 ? InvertibleRange (0.0, 10.0) : InvertibleRange (100.0, 200.0));

        done = true;
    });

    while (! done.load())
    {
        chain.call (0.5);
        EXPECT_TRUE (r.value == 5.0 || r.value == 150.0) << r.value;
    }

    editor.join();
}
