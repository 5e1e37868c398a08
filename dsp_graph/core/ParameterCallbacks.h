#pragma once

#include "core/controller/SimpleReadWriteLock.h"
#include "dsp_graph/core/InvertibleRange.h"
#include "dsp_graph/core/NodeBase.h"
#include "dsp_graph/core/ParameterData.h"

#include <atomic>
#include <cmath>

namespace dravix::parameter
{

/** The small shared object through which a value reaches a node object: a target object, the
    function that applies a value to it, the range that conversions use and the last value sent.

    Shared by counting between a parameter, the chains of modulation sources and holders. `call`
    runs on whichever thread sends a value (the audio thread for modulation) and never allocates
    or waits. The range is re-read by editing threads; it is published through a sequence counter
    so that a `call` on another thread sees either the old or the new range, never a mix.
*/
class dynamic_base : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<dynamic_base>;

    /** The numbers of a range that conversions use, cheap to copy on the audio thread. */
    struct Conversion
    {
        double start = 0.0, end = 1.0, interval = 0.0, skew = 1.0;
        bool inverted = false, isIdentity = false;
    };

    dynamic_base() = default;
    explicit dynamic_base (data::CallbackPair c) noexcept : object (c.object), function (c.function) {}
    ~dynamic_base() override;

    virtual void call (double v);

    /** The last value sent through this callback. */
    virtual double getDisplayValue() const;

    /** A copy of the range the conversions use, both flags included. */
    virtual InvertibleRange getRange() const;

    /** The same range as `getRange`, without JUCE's conversion functions. Never waits long. */
    virtual Conversion getConversion() const;

    /** Re-reads the range from a parameter tree; marks 0..1 with skew 1, not inverted, as identity. */
    virtual void updateRange (const juce::ValueTree& v);

    void setRange (const InvertibleRange& r);

    /** The value's place in r (0..1 inside the range); not clamped. Skewed values below the start
        map to 0.
    */
    static double normalise (const Conversion& r, double v) noexcept;
    static double normalise (const InvertibleRange& r, double v) noexcept;

    /** The value at place x of r; not clamped. Skewed places at or below 0 map to the start. */
    static double denormalise (const Conversion& r, double x) noexcept;
    static double denormalise (const InvertibleRange& r, double x) noexcept;
    static Conversion toConversion (const InvertibleRange& r) noexcept;

protected:
    void* object = nullptr;
    CallbackFunction function = nullptr;
    std::atomic<double> lastValue { 0.0 };

private:
    std::atomic<unsigned> rangeSequence { 0 };
    std::atomic<double> rangeStart { 0.0 }, rangeEnd { 1.0 }, rangeInterval { 0.0 }, rangeSkew { 1.0 };
    std::atomic<bool> rangeInverted { false }, rangeIdentity { false };
    juce::SpinLock rangeWriteLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

/** One value sent to several callbacks. The range-converting form (`true`) places the value in
    its own range and sends each target the value at the same place of the target's range, or the
    value itself to targets marked unscaled; the plain form sends the value unchanged.

    Built whole on an editing thread and never changed once handed out; `call` runs on any thread,
    the audio thread included, and never allocates or waits.
*/
template <bool ScaleValues>
class dynamic_chain : public dynamic_base
{
public:
    struct Target
    {
        dynamic_base::Ptr callback;
        bool unscaled = false;
    };

    /** Appends a target; the flag travels with it, so a chain has no limit on its targets. */
    void addTarget (dynamic_base::Ptr callback, bool unscaled = false)
    {
        targets.add ({ callback, unscaled });
    }

    int getNumTargets() const noexcept  { return targets.size(); }

    void call (double v) override
    {
        lastValue.store (v, std::memory_order_relaxed);

        if constexpr (ScaleValues)
        {
            const auto normalised = normalise (getConversion(), v);

            for (const auto& t : targets)
                t.callback->call (t.unscaled ? v : denormalise (t.callback->getConversion(), normalised));
        }
        else
        {
            for (const auto& t : targets)
                t.callback->call (v);
        }
    }

private:
    juce::Array<Target> targets;
};

/** A replaceable callback: the modulation output of a node hosts the callback its connections
    build. Swapping the held callback waits until running calls have left; calls never wait for
    each other. `call` runs on the audio thread; `setTarget` on editing threads.
*/
class dynamic_base_holder : public dynamic_base
{
public:
    /** A pass-through holder ignores range updates and is adopted by its held callback. */
    explicit dynamic_base_holder (bool passThrough = false) noexcept : isPassThrough (passThrough) {}

    void call (double v) override;
    double getDisplayValue() const override;
    InvertibleRange getRange() const override;
    Conversion getConversion() const override;
    void updateRange (const juce::ValueTree& v) override;

    /** Holds c (a pass-through holder's held callback instead) and sends it the last value. The
        node is where a clone-aware holder looks for its clones; this holder does not use it.
    */
    virtual void setTarget (NodeBase* firstTargetNode, dynamic_base::Ptr c);

    dynamic_base::Ptr getHeldCallback() const;

    const bool isPassThrough;

private:
    mutable quor::SimpleReadWriteLock lock;
    dynamic_base::Ptr held;
};

/** The holder of clone sources. Until clone containers exist it holds its callback as the plain
    holder does.
*/
class clone_holder : public dynamic_base_holder
{
public:
    using dynamic_base_holder::dynamic_base_holder;

    void setTarget (NodeBase* firstTargetNode, dynamic_base::Ptr c) override;
};

} // namespace dravix::parameter

namespace dravix
{

/** Switches its node's bypass from a value: the node runs for values from 0.5 up to and including
    1.0 and is bypassed for all others. Holds the node weakly; any thread may call it.
*/
class NodeBase::DynamicBypassParameter : public parameter::dynamic_base
{
public:
    explicit DynamicBypassParameter (NodeBase* n);
    ~DynamicBypassParameter() override;

    void call (double v) override;

    bool isBypassed() const noexcept    { return bypassed.load(); }

private:
    std::atomic<bool> bypassed { false };
    juce::WeakReference<NodeBase> node;
    const juce::Range<double> enabledRange { 0.5, 1.0 };
    const juce::String savedLabel;
};

} // namespace dravix
