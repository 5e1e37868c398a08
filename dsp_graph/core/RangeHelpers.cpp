#include "dsp_graph/core/RangeHelpers.h"

#include "dsp_graph/core/TreeIds.h"

namespace dravix::RangeHelpers
{

namespace
{
const juce::Identifier minId ("min"), maxId ("max"), stepSizeId ("stepSize"), middlePositionId ("middlePosition");
const juce::Identifier startId ("Start"), endId ("End"), intervalId ("Interval"), skewId ("Skew");
const juce::Identifier fullStartId ("FullStart"), fullEndId ("FullEnd");

double readDouble (const juce::ValueTree& v, const juce::Identifier& id, double missing)
{
    if (! v.hasProperty (id))
        return missing;

    const auto d = (double) v[id];
    return std::isfinite (d) ? d : missing;
}

double readWithDefault (const juce::ValueTree& v, const juce::Identifier& id)
{
    if (v.hasProperty (id))
        return (double) v[id];

    const auto d = TreeIds::getDefaultValue (id);
    return d.isVoid() ? 0.0 : (double) d;
}
} // namespace

juce::Array<juce::Identifier> getRangeIds (bool includeValue, IdSet set)
{
    juce::Array<juce::Identifier> ids;

    switch (set)
    {
        case IdSet::Dravix:             ids = { TreeIds::MinValue, TreeIds::MaxValue, TreeIds::StepSize, TreeIds::SkewFactor }; break;
        case IdSet::ScriptComponent:    ids = { minId, maxId, stepSizeId, middlePositionId }; break;
        case IdSet::MidiAutomation:     ids = { startId, endId, intervalId, skewId }; break;
        case IdSet::MidiAutomationFull: ids = { fullStartId, fullEndId, intervalId, skewId }; break;
        default: break;
    }

    if (includeValue)
        ids.add (TreeIds::Value);

    return ids;
}

IdSet getIdSetFromName (const juce::String& name)
{
    if (name == "ScriptComponent")    return IdSet::ScriptComponent;
    if (name == "MidiAutomation")     return IdSet::MidiAutomation;
    if (name == "MidiAutomationFull") return IdSet::MidiAutomationFull;
    return IdSet::Dravix;
}

bool isInverted (const juce::ValueTree& v)
{
    if (! v.isValid())
        return false;

    return (double) v[TreeIds::MinValue] > (double) v[TreeIds::MaxValue];
}

void storeDoubleRange (juce::ValueTree& v, const InvertibleRange& r, juce::UndoManager* um)
{
    if (! v.isValid())
        return;

    if (! r.inverted)
    {
        v.setProperty (TreeIds::MinValue, r.range.start, um);
        v.setProperty (TreeIds::MaxValue, r.range.end, um);
    }
    else
    {
        v.setProperty (TreeIds::MaxValue, r.range.start, um);
        v.setProperty (TreeIds::MinValue, r.range.end, um);
    }

    v.setProperty (TreeIds::StepSize, r.range.interval, um);
    v.setProperty (TreeIds::SkewFactor, r.range.skew, um);
}

void storeDoubleRangeToObject (juce::var& obj, const InvertibleRange& r, IdSet set)
{
    if (obj.getDynamicObject() == nullptr)
        obj = juce::var (new juce::DynamicObject());

    auto* o = obj.getDynamicObject();
    const auto ids = getRangeIds (false, set);

    if (ids.isEmpty())
        return;

    if (set == IdSet::Dravix)
    {
        o->setProperty (ids[r.inverted ? 1 : 0], r.range.start);
        o->setProperty (ids[r.inverted ? 0 : 1], r.range.end);
    }
    else
    {
        o->setProperty (ids[0], r.range.start);
        o->setProperty (ids[1], r.range.end);
        o->setProperty (TreeIds::Inverted, r.inverted);
    }

    o->setProperty (ids[2], r.range.interval);
    o->setProperty (ids[3], r.range.skew);
}

InvertibleRange getDoubleRange (const juce::ValueTree& v, IdSet set)
{
    InvertibleRange r;
    const auto ids = getRangeIds (false, set);

    if (ids.isEmpty())
        return r;

    auto start = readDouble (v, ids[0], 0.0);
    auto end = readDouble (v, ids[1], 1.0);

    if (start == end)
        end = start + 0.01;

    if (set == IdSet::Dravix)
    {
        if (start > end)
        {
            std::swap (start, end);
            r.inverted = true;
        }
    }
    else
    {
        r.inverted = v.hasProperty (TreeIds::Inverted) && (bool) v[TreeIds::Inverted];
    }

    r.range.start = start;
    r.range.end = end;
    r.range.interval = juce::jlimit (0.0, 1.0, readWithDefault (v, ids[2]));
    r.range.skew = juce::jlimit (0.001, 100.0, readWithDefault (v, ids[3]));
    return r;
}

InvertibleRange getDoubleRangeFromObject (const juce::var& obj, IdSet set)
{
    juce::ValueTree v ("Range");

    if (auto* o = obj.getDynamicObject())
    {
        auto ids = getRangeIds (false, set);

        if (set != IdSet::Dravix)
            ids.add (TreeIds::Inverted);

        for (const auto& id : ids)
            if (o->hasProperty (id))
                v.setProperty (id, o->getProperty (id), nullptr);
    }

    return getDoubleRange (v, set);
}

} // namespace dravix::RangeHelpers
