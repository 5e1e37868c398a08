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

InvertibleRange dynamic_base::getRange() const
{
    InvertibleRange r;

    for (;;)
    {
        const auto before = rangeSequence.load (std::memory_order_acquire);

        if ((before & 1u) == 0)
        {
            r.range.start = rangeStart.load (std::memory_order_relaxed);
            r.range.end = rangeEnd.load (std::memory_order_relaxed);
            r.range.interval = rangeInterval.load (std::memory_order_relaxed);
            r.range.skew = rangeSkew.load (std::memory_order_relaxed);
            r.inverted = rangeInverted.load (std::memory_order_relaxed);
            r.isIdentity = rangeIdentity.load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);

            if (rangeSequence.load (std::memory_order_relaxed) == before)
                return r;
        }
    }
}

void dynamic_base::setRange (const InvertibleRange& r)
{
    const auto identity = r.range.start == 0.0 && r.range.end == 1.0 && r.range.skew == 1.0 && ! r.inverted;

    const juce::SpinLock::ScopedLockType sl (rangeWriteLock);
    rangeSequence.fetch_add (1, std::memory_order_acq_rel);
    std::atomic_thread_fence (std::memory_order_release);
    rangeStart.store (r.range.start, std::memory_order_relaxed);
    rangeEnd.store (r.range.end, std::memory_order_relaxed);
    rangeInterval.store (r.range.interval, std::memory_order_relaxed);
    rangeSkew.store (r.range.skew, std::memory_order_relaxed);
    rangeInverted.store (r.inverted, std::memory_order_relaxed);
    rangeIdentity.store (identity, std::memory_order_relaxed);
    rangeSequence.fetch_add (1, std::memory_order_release);
}

void dynamic_base::updateRange (const juce::ValueTree& v)
{
    setRange (RangeHelpers::getDoubleRange (v, RangeHelpers::IdSet::Dravix));
}

double dynamic_base::normalise (const InvertibleRange& r, double v) noexcept
{
    if (r.isIdentity)
        return v;

    const auto start = r.range.start, length = r.range.end - r.range.start;
    double x;

    if (r.range.skew != 1.0)
    {
        const auto base = (v - start) / length;
        x = base > 0.0 ? std::pow (base, r.range.skew) : 0.0;
    }
    else if (r.range.interval != 0.0)
    {
        x = (v - std::fmod (v, r.range.interval) - start) / length;
    }
    else
    {
        x = (v - start) / length;
    }

    return r.inverted ? 1.0 - x : x;
}

double dynamic_base::denormalise (const InvertibleRange& r, double x) noexcept
{
    if (r.isIdentity)
        return x;

    if (r.inverted)
        x = 1.0 - x;

    const auto start = r.range.start, length = r.range.end - r.range.start;

    if (r.range.skew != 1.0)
        return x > 0.0 ? start + length * std::exp (std::log (x) / r.range.skew) : start;

    auto y = start + x * length;

    if (r.range.interval != 0.0)
        y -= std::fmod (y, r.range.interval);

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
