#include "core/runtime/PooledUIUpdater.h"
#include "dsp_graph/nodes/FilterBase.h"
#include "ui/complex_data/FilterDataObject.h"
#include "ui/complex_data/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quor::FilterDataObject;
using EventType = quor::ComplexDataUIUpdaterBase::EventType;

namespace
{
    struct TestNode : public dravix::data::filter_base
    {
        explicit TestNode (float b0 = 1.0f)   { set.coefficients.coefficients[0] = b0; set.numStages = 1; }

        FilterDataObject::CoefficientSet getDisplayCoefficients() const override    { return set; }

        FilterDataObject::CoefficientSet set;
    };

    struct Recorder : public quor::ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType type, juce::var value) override
        {
            if (type == EventType::DisplayIndex)
                positions.push_back ((double) value);
        }

        std::vector<double> positions;
    };

    // A data object driven by a tick of its own, with a listener behind the object's refresh.
    struct Fixture
    {
        Fixture()
        {
            data->setGlobalUIUpdater (&updater);
            data->getUpdater().addEventListener (&recorder);
        }

        ~Fixture()      { data->getUpdater().removeEventListener (&recorder); }

        std::vector<double> tick()
        {
            recorder.positions.clear();
            updater.timerCallback();
            return recorder.positions;
        }

        float b0 (int index) const   { return data->getCoefficientSet (index).coefficients.coefficients[0]; }

        quor::PooledUIUpdater updater;
        FilterDataObject::Ptr data { new FilterDataObject() };
        Recorder recorder;
    };
}

TEST (FilterDataObject, StartsEmptyAndStoresNothing)
{
    FilterDataObject data;

    EXPECT_EQ (data.getSampleRate(), -1.0);
    EXPECT_EQ (data.getNumCoefficientSets(), 0);
    EXPECT_TRUE (data.toBase64String().isEmpty());
    EXPECT_TRUE (data.fromBase64String ("12.abc"));
    EXPECT_TRUE (data.getCoefficientSet (0).isEmpty());
}

TEST (FilterDataObject, DisconnectMovesTheLastEntryAndSendsNothing)
{
    Fixture f;
    TestNode a (1.0f), b (2.0f), c (3.0f);

    EXPECT_TRUE (a.connectToFilterData (f.data.get()));
    EXPECT_TRUE (b.connectToFilterData (f.data.get()));
    EXPECT_TRUE (c.connectToFilterData (f.data.get()));
    EXPECT_EQ (f.tick(), std::vector<double> { 2.0 });   // coalesced: the last position wins

    EXPECT_TRUE (b.disconnectFromFilterData (f.data.get()));
    EXPECT_FALSE (b.disconnectFromFilterData (f.data.get()));
    EXPECT_TRUE (f.tick().empty());

    ASSERT_EQ (f.data->getNumCoefficientSets(), 2);
    EXPECT_EQ (f.data->getIndexOf (&a), 0);
    EXPECT_EQ (f.data->getIndexOf (&c), 1);
    EXPECT_EQ (f.b0 (0), 1.0f);
    EXPECT_EQ (f.b0 (1), 3.0f);
}

TEST (FilterDataObject, RefusesDuplicatesForeignObjectsAndAFullList)
{
    Fixture f;
    TestNode a;
    quor::SimpleRingBuffer::Ptr table (new quor::SimpleRingBuffer());

    EXPECT_FALSE (a.connectToFilterData (nullptr));
    EXPECT_FALSE (a.connectToFilterData (table.get()));
    EXPECT_FALSE (a.disconnectFromFilterData (table.get()));

    EXPECT_TRUE (a.connectToFilterData (f.data.get()));
    f.tick();
    EXPECT_FALSE (a.connectToFilterData (f.data.get()));
    EXPECT_TRUE (f.tick().empty());
    EXPECT_EQ (f.data->getNumCoefficientSets(), 1);

    std::vector<std::unique_ptr<TestNode>> more;

    for (int i = 1; i < FilterDataObject::maxNumEntries; ++i)
    {
        more.push_back (std::make_unique<TestNode>());
        ASSERT_TRUE (more.back()->connectToFilterData (f.data.get()));
    }

    f.tick();
    TestNode extra;
    EXPECT_FALSE (extra.connectToFilterData (f.data.get()));
    EXPECT_EQ (f.data->getNumCoefficientSets(), 255);
    EXPECT_EQ (f.data->getIndexOf (&extra), -1);
    EXPECT_TRUE (f.tick().empty());
}

TEST (FilterDataObject, DeliveryFillsSetsAndDropsDestroyedBroadcasters)
{
    Fixture f;
    TestNode a (1.0f);
    auto b = std::make_unique<TestNode> (2.0f);
    TestNode c (3.0f);

    a.setExternalData (f.data.get(), 0);
    b->setExternalData (f.data.get(), 0);

    EXPECT_TRUE (f.data->getCoefficientSet (1).isEmpty());
    f.tick();
    EXPECT_EQ (f.b0 (1), 2.0f);
    EXPECT_EQ (f.data->getCoefficientSet (1).numStages, 1);

    a.set.coefficients.coefficients[0] = 5.0f;
    EXPECT_EQ (f.b0 (0), 1.0f);
    a.refreshFilterDisplay();
    EXPECT_EQ (f.tick(), std::vector<double> { 0.0 });
    EXPECT_EQ (f.b0 (0), 5.0f);

    b.reset();
    c.setExternalData (f.data.get(), 0);   // a dead entry is dropped before counting
    EXPECT_EQ (f.data->getNumCoefficientSets(), 2);
    c.refreshFilterDisplay();
    EXPECT_EQ (f.tick(), std::vector<double> { 1.0 });
    EXPECT_EQ (f.b0 (1), 3.0f);

    for (int index : { -1, 2, 255 })
        EXPECT_TRUE (f.data->getCoefficientSet (index).isEmpty()) << index;
}

TEST (FilterDataObject, RefreshDropsDestroyedBroadcasters)
{
    Fixture f;
    auto a = std::make_unique<TestNode>();
    TestNode b (2.0f);

    a->setExternalData (f.data.get(), 0);
    b.setExternalData (f.data.get(), 0);
    f.tick();

    a.reset();
    b.refreshFilterDisplay();
    f.tick();

    ASSERT_EQ (f.data->getNumCoefficientSets(), 1);
    EXPECT_EQ (f.b0 (0), 2.0f);
}

TEST (FilterDataObject, SampleRatePostsOnlyRealChanges)
{
    Fixture f;

    struct Case { double rate; double expected; bool posts; };

    for (const auto& c : { Case { 0.0, -1.0, false }, Case { -44100.0, -1.0, false },
                           Case { 48000.0, 48000.0, true }, Case { 48000.0, 48000.0, false },
                           Case { 44100.0, 44100.0, true } })
    {
        f.data->setSampleRate (c.rate);
        EXPECT_EQ (f.data->getSampleRate(), c.expected) << c.rate;
        EXPECT_EQ (f.tick().size(), c.posts ? 1u : 0u) << c.rate;
    }
}

TEST (FilterDataObject, BindingMovesTheNodeBetweenObjects)
{
    Fixture f;
    FilterDataObject::Ptr other (new FilterDataObject());
    TestNode node;

    node.setExternalData (f.data.get(), 0);
    EXPECT_EQ (f.data->getNumCoefficientSets(), 1);

    node.setExternalData (other.get(), 0);
    EXPECT_EQ (f.data->getNumCoefficientSets(), 0);
    EXPECT_EQ (other->getNumCoefficientSets(), 1);

    node.setExternalData (nullptr, 0);
    EXPECT_EQ (other->getNumCoefficientSets(), 0);
    node.refreshFilterDisplay();   // unbound: nothing to post to
}

TEST (FilterDataObject, TakesTheEngineRecordAsASet)
{
    const FilterDataObject::CoefficientData d { 0.5f, 0.25f, 0.125f, -0.5f, 0.0625f, 2 };
    const FilterDataObject::CoefficientSet s (d);

    EXPECT_EQ (s.numStages, 2);
    EXPECT_EQ (s.coefficients.coefficients[0], 0.5f);
    EXPECT_EQ (s.coefficients.coefficients[3], -0.5f);
    EXPECT_EQ (s.coefficients.coefficients[4], 0.0625f);
    EXPECT_FALSE (s.isEmpty());
    EXPECT_TRUE (FilterDataObject::CoefficientSet (FilterDataObject::CoefficientData {}).isEmpty());
}
