#include "dsp_graph/core/ParameterCallbacks.h"

#include "dsp_graph/core/RangeHelpers.h"

namespace dravix::parameter
{

dynamic_base::~dynamic_base()
{
    masterReference.clear();
}

void dynamic_base::call (double v)
{
    lastValue.store (v, std::memory_order_relaxed);

    if (object != nullptr && function != nullptr)
        function (object, v);
}

double dynamic_base::getDisplayValue() const
{
    return lastValue.load (std::memory_order_relaxed);
}

dynamic_base::Conversion dynamic_base::getConversion() const
{
    Conversion r;

    for (;;)
    {
        const auto before = rangeSequence.load (std::memory_order_acquire);

        if ((before & 1u) == 0)
        {
            r.start = rangeStart.load (std::memory_order_acquire);
            r.end = rangeEnd.load (std::memory_order_acquire);
            r.interval = rangeInterval.load (std::memory_order_acquire);
            r.skew = rangeSkew.load (std::memory_order_acquire);
            r.inverted = rangeInverted.load (std::memory_order_acquire);
            r.isIdentity = rangeIdentity.load (std::memory_order_acquire);

            if (rangeSequence.load (std::memory_order_relaxed) == before)
                return r;
        }
    }
}

InvertibleRange dynamic_base::getRange() const
{
    const auto c = getConversion();
    InvertibleRange r (c.start, c.end, c.interval, c.skew, c.inverted);
    r.isIdentity = c.isIdentity;
    return r;
}

dynamic_base::Conversion dynamic_base::toConversion (const InvertibleRange& r) noexcept
{
    return { r.range.start, r.range.end, r.range.interval, r.range.skew, r.inverted, r.isIdentity };
}

double dynamic_base::normalise (const InvertibleRange& r, double v) noexcept
{
    return normalise (toConversion (r), v);
}

double dynamic_base::denormalise (const InvertibleRange& r, double x) noexcept
{
    return denormalise (toConversion (r), x);
}

void dynamic_base::setRange (const InvertibleRange& r)
{
    const auto identity = r.range.start == 0.0 && r.range.end == 1.0 && r.range.skew == 1.0 && ! r.inverted;

    const juce::SpinLock::ScopedLockType sl (rangeWriteLock);
    // Sequentially consistent stores keep the fields between the two increments, which readers
    // compare to see whether a write overlapped their reads.
    rangeSequence.fetch_add (1);
    rangeStart.store (r.range.start);
    rangeEnd.store (r.range.end);
    rangeInterval.store (r.range.interval);
    rangeSkew.store (r.range.skew);
    rangeInverted.store (r.inverted);
    rangeIdentity.store (identity);
    rangeSequence.fetch_add (1);
}

void dynamic_base::updateRange (const juce::ValueTree& v)
{
    setRange (RangeHelpers::getDoubleRange (v, RangeHelpers::IdSet::Dravix));
}

double dynamic_base::normalise (const Conversion& r, double v) noexcept
{
    if (r.isIdentity)
        return v;

    const auto start = r.start, length = r.end - r.start;
    double x;

    if (r.skew != 1.0)
    {
        const auto base = (v - start) / length;
        x = base > 0.0 ? std::pow (base, r.skew) : 0.0;
    }
    else if (r.interval != 0.0)
    {
        x = (v - std::fmod (v, r.interval) - start) / length;
    }
    else
    {
        x = (v - start) / length;
    }

    return r.inverted ? 1.0 - x : x;
}

double dynamic_base::denormalise (const Conversion& r, double x) noexcept
{
    if (r.isIdentity)
        return x;

    if (r.inverted)
        x = 1.0 - x;

    const auto start = r.start, length = r.end - r.start;

    if (r.skew != 1.0)
        return x > 0.0 ? start + length * std::exp (std::log (x) / r.skew) : start;

    auto y = start + x * length;

    if (r.interval != 0.0)
        y -= std::fmod (y, r.interval);

    return y;
}

//==============================================================================
void dynamic_base_holder::call (double v)
{
    lastValue.store (v, std::memory_order_relaxed);

    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (held != nullptr)
        held->call (v);
}

dynamic_base::Conversion dynamic_base_holder::getConversion() const
{
    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);
    return held != nullptr ? held->getConversion() : Conversion();
}

double dynamic_base_holder::getDisplayValue() const
{
    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);
    return held != nullptr ? held->getDisplayValue() : lastValue.load (std::memory_order_relaxed);
}

InvertibleRange dynamic_base_holder::getRange() const
{
    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);
    return held != nullptr ? held->getRange() : InvertibleRange();
}

void dynamic_base_holder::updateRange (const juce::ValueTree& v)
{
    if (isPassThrough)
        return;

    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);

    if (held != nullptr)
        held->updateRange (v);
}

dynamic_base::Ptr dynamic_base_holder::getHeldCallback() const
{
    const quor::SimpleReadWriteLock::ScopedReadLock sl (lock);
    return held;
}

void dynamic_base_holder::setTarget (NodeBase*, dynamic_base::Ptr c)
{
    // Released after the swap, outside the write section.
    auto old = getHeldCallback();

    if (auto* other = dynamic_cast<dynamic_base_holder*> (c.get()); other != nullptr && other->isPassThrough)
        c = other->getHeldCallback();

    const auto x = getDisplayValue();

    {
        const quor::SimpleReadWriteLock::ScopedWriteLock sl (lock);
        held = c;
    }

    lastValue.store (x, std::memory_order_relaxed);
    call (x);
}

void clone_holder::setTarget (NodeBase* firstTargetNode, dynamic_base::Ptr c)
{
    dynamic_base_holder::setTarget (firstTargetNode, c);
}

} // namespace dravix::parameter

namespace dravix
{

NodeBase::DynamicBypassParameter::DynamicBypassParameter (NodeBase* n)
    : node (n),
      savedLabel (n != nullptr ? n->dynamicBypassLabel : juce::String())
{
}

NodeBase::DynamicBypassParameter::~DynamicBypassParameter()
{
    if (auto* n = node.get())
        n->dynamicBypassLabel = savedLabel;
}

void NodeBase::DynamicBypassParameter::call (double v)
{
    lastValue.store (v, std::memory_order_relaxed);

    const auto shouldBypass = ! (enabledRange.contains (v) || v == 1.0);
    bypassed.store (shouldBypass);

    if (auto* n = node.get())
        n->setBypassed (shouldBypass);
}

} // namespace dravix
