#include "core/module_model/RoutableProcessor.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using Matrix = quor::RoutableProcessor::MatrixData;

namespace
{
    struct TestOwner : public quor::RoutableProcessor
    {
        explicit TestOwner (int connectionLimit = -1, bool isRoot = false)
            : root (isRoot)
        {
            getMatrix().setConnectionLimit (connectionLimit);
            getMatrix().init();
        }

        void numSourceChannelsChanged() override
        {
            ++numSourceCalls;

            if (onSourceChange)
                onSourceChange();
        }

        void numDestinationChannelsChanged() override     { ++numDestinationCalls; }

        void connectionChanged() override
        {
            ++numConnectionCalls;

            if (onConnectionChange)
                onConnectionChange();
        }

        bool isMainSynthChain() const override            { return root; }

        /** Left source, left destination, right source, right destination. */
        std::vector<int> getPairs() const
        {
            return { leftSourceChannel.load(), leftDestinationChannel.load(),
                     rightSourceChannel.load(), rightDestinationChannel.load() };
        }

        bool root;
        int numSourceCalls = 0, numDestinationCalls = 0, numConnectionCalls = 0;
        std::function<void()> onSourceChange, onConnectionChange;
    };

    std::vector<int> getConnections (const Matrix& m)
    {
        std::vector<int> result;

        for (int i = 0; i < m.getNumSourceChannels(); ++i)
            result.push_back (m.getConnectionForSourceChannel (i));

        return result;
    }

    std::vector<int> getSends (const Matrix& m)
    {
        std::vector<int> result;

        for (int i = 0; i < m.getNumSourceChannels(); ++i)
            result.push_back (m.getSendForSourceChannel (i));

        return result;
    }

    std::vector<int> unconnected (int n, std::vector<int> start = {})
    {
        start.resize ((size_t) n, -1);
        return start;
    }

    std::vector<int> connectedAt (int n, int index, int destination)
    {
        auto entries = unconnected (n);
        entries[(size_t) index] = destination;
        return entries;
    }

    juce::ValueTree makeTree (const char* type, std::vector<std::pair<const char*, int>> properties)
    {
        juce::ValueTree v (type);

        for (auto& [name, value] : properties)
            v.setProperty (name, value, nullptr);

        return v;
    }

    struct CountingListener : public quor::SafeChangeListener
    {
        void changeListenerCallback (quor::SafeChangeBroadcaster*) override   { ++numCalls; }
        int numCalls = 0;
    };
}

//==============================================================================
TEST (RoutingMatrix, ConnectsDisconnectsAndResizesAsEachScenarioExpects)
{
    enum Kind { Add, Remove, AddSend, RemoveSend, Sources, Destinations };

    struct Step { Kind kind; int a; int b = 0; bool result = true; };

    struct Scenario
    {
        const char* name;
        int connectionLimit;
        bool root;
        std::vector<Step> steps;
        int numSources, numDestinations;
        std::vector<int> connections, sends, pairs;
    };

    const Scenario scenarios[] = {
        { "fresh stereo matrix", -1, false, {},
          2, 2, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
        { "fresh stereo pair", 2, false, {},
          2, 2, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
        { "mono source outside pair mode names one channel", -1, false, { { Sources, 1 } },
          1, 2, { 0 }, { -1 }, { 0, 0, -1, -1 } },
        { "mono source in pair mode names it on both sides", 2, false, { { Sources, 1 } },
          1, 2, { 0 }, { -1 }, { 0, 0, 0, 0 } },
        { "a third connection of a pair drops the other source of its parity", 2, false,
          { { Sources, 4 }, { Add, 2, 0 } },
          4, 2, { -1, 1, 0, -1 }, unconnected (4), { 1, 1, 2, 0 } },
        { "removing it again restores the pair", 2, false,
          { { Sources, 4 }, { Add, 2, 0 }, { Remove, 2, 0 } },
          4, 2, { 0, 1, -1, -1 }, unconnected (4), { 0, 0, 1, 1 } },
        { "a pair never loses its last connections", 2, false,
          { { Remove, 0, 0 }, { Remove, 1, 1 } },
          2, 2, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
        { "a source beyond the count is refused", 2, false, { { Add, 2, 0, false } },
          2, 2, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
        { "outside pair mode any number connect and the first two are named", -1, false,
          { { Sources, 4 }, { Destinations, 4 }, { Add, 2, 3 }, { Add, 3, 2 }, { Remove, 0, 0 } },
          4, 4, { -1, 1, 3, 2 }, unconnected (4), { 1, 1, 2, 3 } },
        { "destinations beyond the count and negative arguments are refused", -1, false,
          { { Add, 0, 3, false }, { Add, 0, -1, false }, { Add, -1, 0, false } },
          2, 2, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
        { "the root synth chain reaches outputs 0 to 3 only", -1, true,
          { { Add, 0, 3 }, { Add, 1, 4, false }, { Add, 1, -1, false } },
          2, 2, { 3, 1 }, { -1, -1 }, { 0, 3, 1, 1 } },
        { "removing ignores the stored destination but checks the ranges", -1, false,
          { { Remove, 0, 1 }, { Remove, 1, 2, false }, { Remove, -1, 0, false }, { Remove, 2, 0, false } },
          2, 2, { -1, 1 }, { -1, -1 }, { 1, 1, -1, -1 } },
        { "sends are kept apart from connections", -1, true,
          { { AddSend, 0, 1 }, { AddSend, 1, 2, false }, { AddSend, 2, 0, false }, { RemoveSend, 1, 0 } },
          2, 2, { 0, 1 }, { 1, -1 }, { 0, 0, 1, 1 } },
        { "sends of a pair drop their parity and are not refilled", 2, false,
          { { Sources, 4 }, { AddSend, 0, 0 }, { AddSend, 1, 1 }, { AddSend, 2, 0 }, { RemoveSend, 2, 0 } },
          4, 2, { 0, 1, -1, -1 }, { -1, 1, -1, -1 }, { 0, 0, 1, 1 } },
        { "counts are clamped to 1..16", -1, false, { { Sources, 40 }, { Destinations, 0 } },
          16, 1, unconnected (16, { 0, 1 }), unconnected (16), { 0, 0, 1, 1 } },
        { "connections beyond a smaller count are kept", -1, false,
          { { Sources, -3 }, { Destinations, 16 }, { Sources, 2 } },
          2, 16, { 0, 1 }, { -1, -1 }, { 0, 0, 1, 1 } },
    };

    for (auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);

        TestOwner owner (s.connectionLimit, s.root);
        auto& m = owner.getMatrix();

        for (auto& step : s.steps)
        {
            switch (step.kind)
            {
                case Add:           EXPECT_EQ (m.addConnection (step.a, step.b), step.result); break;
                case Remove:        EXPECT_EQ (m.removeConnection (step.a, step.b), step.result); break;
                case AddSend:       EXPECT_EQ (m.addSendConnection (step.a, step.b), step.result); break;
                case RemoveSend:    EXPECT_EQ (m.removeSendConnection (step.a, step.b), step.result); break;
                case Sources:       m.setNumSourceChannels (step.a); break;
                case Destinations:  m.setNumDestinationChannels (step.a); break;
            }
        }

        EXPECT_EQ (m.getNumSourceChannels(), s.numSources);
        EXPECT_EQ (m.getNumDestinationChannels(), s.numDestinations);
        EXPECT_EQ (getConnections (m), s.connections);
        EXPECT_EQ (getSends (m), s.sends);
        EXPECT_EQ (owner.getPairs(), s.pairs);
    }
}

TEST (RoutingMatrix, KeepsDestinationsOfChannelsBeyondTheSourceCount)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    m.setNumSourceChannels (1);

    EXPECT_EQ (m.getConnectionForSourceChannel (1), 1);
    EXPECT_FALSE (m.removeConnection (1, 1));

    m.setNumSourceChannels (2);
    EXPECT_EQ (getConnections (m), (std::vector<int> { 0, 1 }));
}

TEST (RoutingMatrix, RefusesOutputsBeyondItsCountBeforeItIsBoundToAModule)
{
    TestOwner root (-1, true);
    Matrix unbound (&root);

    EXPECT_FALSE (unbound.addConnection (0, 3));

    unbound.init();
    EXPECT_TRUE (unbound.addConnection (0, 3));
}

//==============================================================================
TEST (RoutingMatrix, TellsItsOwnerOfCountChangesAsRequested)
{
    TestOwner owner;
    auto& m = owner.getMatrix();
    const int connectionCallsBefore = owner.numConnectionCalls;

    m.setNumSourceChannels (2);
    EXPECT_EQ (owner.numSourceCalls, 0);
    EXPECT_EQ (owner.numConnectionCalls, connectionCallsBefore);

    m.setNumDestinationChannels (2);
    EXPECT_EQ (owner.numDestinationCalls, 1);
    EXPECT_EQ (owner.numConnectionCalls, connectionCallsBefore);

    m.setNumSourceChannels (4);
    m.setNumDestinationChannels (3);
    EXPECT_EQ (owner.numSourceCalls, 1);
    EXPECT_EQ (owner.numDestinationCalls, 2);
    EXPECT_EQ (owner.numConnectionCalls, connectionCallsBefore + 2);

    EXPECT_FALSE (m.addConnection (0, 5));
    EXPECT_EQ (owner.numConnectionCalls, connectionCallsBefore + 2);
}

TEST (RoutingMatrix, TellsOfConnectionsInsideItsWriteScopeAndOfCountsAfterIt)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    float peaks[Matrix::NumMaxChannels] = { 0.75f };
    m.setGainValues (peaks, true);
    ASSERT_EQ (m.getSourceGainValue (0), 0.75f);

    float seenByWriter = -1.0f, seenInsideScope = -1.0f, seenAfterScope = -1.0f;

    owner.onConnectionChange = [&]
    {
        seenByWriter = m.getSourceGainValue (0);
        quor::test::runOnNewThread ([&] { seenInsideScope = m.getSourceGainValue (0); });
    };

    owner.onSourceChange = [&]
    {
        quor::test::runOnNewThread ([&] { seenAfterScope = m.getSourceGainValue (0); });
    };

    m.setNumSourceChannels (4);

    EXPECT_EQ (seenByWriter, 0.75f);
    EXPECT_EQ (seenInsideScope, 0.0f);
    EXPECT_EQ (seenAfterScope, 0.75f);
}

TEST (RoutingMatrix, SendsOneCoalescedChangeMessageThroughThePooledUpdater)
{
    quor::PooledUIUpdater updater;
    updater.suspendTimer (true);

    TestOwner owner;
    auto& m = owner.getMatrix();
    CountingListener listener;

    m.attachToUpdater (&updater);
    m.addChangeListener (&listener);

    EXPECT_TRUE (m.addConnection (1, 0));
    EXPECT_TRUE (m.removeConnection (0, 0));
    EXPECT_EQ (listener.numCalls, 0);

    updater.timerCallback();
    EXPECT_EQ (listener.numCalls, 1);

    EXPECT_FALSE (m.addConnection (0, 9));
    updater.timerCallback();
    EXPECT_EQ (listener.numCalls, 1);

    m.restoreFromValueTree (m.exportAsValueTree());
    updater.timerCallback();
    EXPECT_EQ (listener.numCalls, 2);
}

//==============================================================================
TEST (RoutingMatrix, ExportsItsTreeInOrderAndRestoresItUnchanged)
{
    TestOwner source;
    auto& m = source.getMatrix();

    m.setNumSourceChannels (4);
    m.setNumDestinationChannels (4);
    ASSERT_TRUE (m.addConnection (0, 3));
    ASSERT_TRUE (m.addConnection (2, 1));
    ASSERT_TRUE (m.removeConnection (1, 1));
    ASSERT_TRUE (m.addSendConnection (3, 2));

    const auto tree = m.exportAsValueTree();

    EXPECT_EQ (tree.getType().toString(), "RoutingMatrix");
    EXPECT_EQ (tree.getNumChildren(), 0);

    const std::vector<std::pair<juce::String, int>> expected {
        { "NumSourceChannels", 4 },
        { "Channel0", 3 }, { "Send0", -1 }, { "Channel1", -1 }, { "Send1", -1 },
        { "Channel2", 1 }, { "Send2", -1 }, { "Channel3", -1 }, { "Send3", 2 } };

    ASSERT_EQ (tree.getNumProperties(), (int) expected.size());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        EXPECT_EQ (name.toString(), expected[(size_t) i].first);
        EXPECT_TRUE (tree[name].isInt());
        EXPECT_EQ ((int) tree[name], expected[(size_t) i].second);
    }

    TestOwner target;
    target.getMatrix().setNumDestinationChannels (4);
    target.getMatrix().restoreFromValueTree (tree);

    EXPECT_EQ (getConnections (target.getMatrix()), getConnections (m));
    EXPECT_EQ (getSends (target.getMatrix()), getSends (m));
    EXPECT_EQ (target.getPairs(), source.getPairs());
    EXPECT_TRUE (target.getMatrix().exportAsValueTree().isEquivalentTo (tree));
}

TEST (RoutingMatrix, RestoresStoredTreesAndDropsDestinationsItCouldNotHaveMade)
{
    struct Case
    {
        const char* name;
        bool root;
        int numDestinations;
        juce::ValueTree tree;
        int numSources;
        std::vector<int> connections, sends;
        int numSourceCalls;
    };

    const Case cases[] = {
        { "only channel 2 stored", false, 2,
          makeTree ("RoutingMatrix", { { "NumSourceChannels", 4 }, { "Channel2", 1 } }),
          4, { -1, -1, 1, -1 }, unconnected (4), 1 },
        { "no stored count means stereo", false, 2,
          makeTree ("RoutingMatrix", { { "Channel1", 0 }, { "Send0", 1 } }),
          2, { -1, 0 }, { 1, -1 }, 0 },
        { "out-of-range destinations become unconnected", false, 2,
          makeTree ("RoutingMatrix", { { "NumSourceChannels", 3 }, { "Channel0", 99 }, { "Channel1", 2 },
                                       { "Channel2", -7 }, { "Send0", -2 }, { "Send1", 1 }, { "Send2", 16 } }),
          3, { -1, -1, -1 }, { -1, 1, -1 }, 1 },
        { "a wider destination count keeps its channels", false, 4,
          makeTree ("RoutingMatrix", { { "Channel0", 3 }, { "Send1", 3 } }),
          2, { 3, -1 }, { -1, 3 }, 0 },
        { "the root synth chain keeps outputs 0 to 3 but not its sends", true, 2,
          makeTree ("RoutingMatrix", { { "Channel0", 3 }, { "Channel1", 4 }, { "Send0", 3 } }),
          2, { 3, -1 }, { -1, -1 }, 0 },
        { "a stored count is clamped to 16", false, 2,
          makeTree ("RoutingMatrix", { { "NumSourceChannels", 40 }, { "Channel15", 1 } }),
          16, connectedAt (16, 15, 1), unconnected (16), 1 },
        { "a stored count of 0 gives one source", false, 2,
          makeTree ("RoutingMatrix", { { "NumSourceChannels", 0 }, { "Channel0", 0 }, { "Channel1", 1 } }),
          1, { 0 }, { -1 }, 1 },
        { "a foreign tree changes nothing", false, 2,
          makeTree ("Processor", { { "NumSourceChannels", 4 }, { "Channel0", 1 } }),
          2, { 0, 1 }, { -1, -1 }, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        TestOwner owner (-1, c.root);
        auto& m = owner.getMatrix();
        m.setNumDestinationChannels (c.numDestinations);

        m.restoreFromValueTree (c.tree);

        EXPECT_EQ (m.getNumSourceChannels(), c.numSources);
        EXPECT_EQ (getConnections (m), c.connections);
        EXPECT_EQ (getSends (m), c.sends);
        EXPECT_EQ (owner.numSourceCalls, c.numSourceCalls);

        // Entries beyond the restored count are cleared, not left from before.
        for (int i = m.getNumSourceChannels(); i < Matrix::NumMaxChannels; ++i)
            EXPECT_EQ (m.getConnectionForSourceChannel (i), -1);
    }
}

//==============================================================================
TEST (RoutingMatrix, TakesRisingPeaksAtOnceAndLetsFallingOnesDecayToSilence)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    float values[Matrix::NumMaxChannels] = { 0.5f, 0.25f, 0.9f };
    m.setGainValues (values, true);

    EXPECT_EQ (m.getSourceGainValue (0), 0.5f);
    EXPECT_EQ (m.getSourceGainValue (1), 0.25f);
    EXPECT_EQ (m.getSourceGainValue (2), 0.0f);  // beyond the source count
    EXPECT_EQ (m.getSourceGainValue (-1), 0.0f);

    float silence[Matrix::NumMaxChannels] = {};
    m.setGainValues (silence, false);
    EXPECT_EQ (m.getSourceGainValue (0), 0.5f);  // the destination side is kept apart

    m.setGainValues (silence, true);
    EXPECT_FLOAT_EQ (m.getSourceGainValue (0), 0.485f);

    int numBlocks = 0;

    for (float last = m.getSourceGainValue (0); last > 0.0f; last = m.getSourceGainValue (0))
    {
        ASSERT_LT (++numBlocks, 1000);
        m.setGainValues (silence, true);

        const float now = m.getSourceGainValue (0);
        EXPECT_TRUE (now == 0.0f || (now >= 3.1622778e-5f && now < last));
    }

    EXPECT_GT (numBlocks, 100);
}

TEST (RoutingMatrix, CountsPeakDisplaysPerChannel)
{
    TestOwner owner;
    auto& m = owner.getMatrix();

    struct Step { juce::Array<int> previous, next; std::vector<int> counts; bool enabled; };

    const Step steps[] = {
        { {}, { 0, 1 }, { 1, 1, 0 }, true },
        { { 0, 1 }, { 1, 2, 16, -1 }, { 0, 1, 1 }, true },
        { { 0, 1, 2 }, {}, { 0, 0, 0 }, false },
        { {}, { 15 }, { 0, 0, 0 }, true },
    };

    for (auto& s : steps)
    {
        m.changeDisplayedChannels (s.previous, s.next);

        EXPECT_EQ ((std::vector<int> { m.getNumDisplaysForChannel (0), m.getNumDisplaysForChannel (1),
                                       m.getNumDisplaysForChannel (2) }), s.counts);
        EXPECT_EQ (m.isPeakDisplayEnabled(), s.enabled);
    }

    EXPECT_EQ (m.getNumDisplaysForChannel (15), 1);
    EXPECT_EQ (m.getNumDisplaysForChannel (16), 0);
}

//==============================================================================
TEST (RoutingMatrix, StaysReadableFromTheAudioSideWhileAnotherThreadEditsIt)
{
    TestOwner owner (2);
    auto& m = owner.getMatrix();
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        const auto stored = makeTree ("RoutingMatrix", { { "NumSourceChannels", 6 }, { "Channel5", 99 },
                                                         { "Channel4", 1 }, { "Send3", 0 } });

        for (int i = 0; i < 3000; ++i)
        {
            m.setNumSourceChannels (1 + i % 16);
            m.setNumDestinationChannels (1 + (i * 5) % 16);
            m.setConnectionLimit (i % 3 == 0 ? 2 : -1);
            m.addConnection (i % 16, (i * 7) % 16);
            m.removeConnection ((i * 3) % 16, 0);
            m.addSendConnection (i % 16, (i * 11) % 16);

            if (i % 7 == 0)
                m.restoreFromValueTree (stored);

            if (i % 13 == 0)
                m.resetToDefault();
        }

        done = true;
    });

    std::thread exporter ([&]
    {
        while (! done)
        {
            const auto tree = m.exportAsValueTree();
            const int n = tree["NumSourceChannels"];
            EXPECT_TRUE (n >= 1 && n <= Matrix::NumMaxChannels);
        }
    });

    // This thread plays the audio thread: it never waits on the matrix.
    float peaks[Matrix::NumMaxChannels];

    for (auto& p : peaks)
        p = 0.5f;

    auto isChannel = [] (int c) { return c >= -1 && c < Matrix::NumMaxChannels; };

    while (! done)
    {
        m.setGainValues (peaks, true);
        m.setGainValues (peaks, false);

        for (int c = 0; c < Matrix::NumMaxChannels; ++c)
        {
            const float g = m.getSourceGainValue (c);
            EXPECT_TRUE (g >= 0.0f && g <= 0.5001f);
            EXPECT_TRUE (isChannel (m.getConnectionForSourceChannel (c)));
            EXPECT_TRUE (isChannel (m.getSendForSourceChannel (c)));
        }

        for (auto c : owner.getPairs())
            EXPECT_TRUE (isChannel (c));

        const int numSources = m.getNumSourceChannels();
        EXPECT_TRUE (numSources >= 1 && numSources <= Matrix::NumMaxChannels);
    }

    writer.join();
    exporter.join();

    m.setGainValues (peaks, true);
    EXPECT_FLOAT_EQ (m.getSourceGainValue (0), 0.5f);
}
