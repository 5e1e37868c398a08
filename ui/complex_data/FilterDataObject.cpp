#include "ui/complex_data/FilterDataObject.h"

#include "dsp_graph/nodes/FilterBase.h"

#include <cstring>

namespace quor
{

using ScopedWriteLock = SimpleReadWriteLock::ScopedWriteLock;
using ScopedReadLock = SimpleReadWriteLock::ScopedReadLock;

//==============================================================================
FilterDataObject::CoefficientSet::CoefficientSet (const CoefficientData& d) noexcept
    : numStages (d.order)
{
    auto* c = coefficients.coefficients;
    c[0] = d.b0; c[1] = d.b1; c[2] = d.b2; c[3] = d.a1; c[4] = d.a2;
}

bool FilterDataObject::CoefficientSet::isEmpty() const noexcept
{
    static const juce::IIRCoefficients zero;
    return std::memcmp (coefficients.coefficients, zero.coefficients, sizeof (zero.coefficients)) == 0;
}

bool FilterDataObject::CoefficientSet::hasSameCoefficients (const CoefficientSet& other) const noexcept
{
    return std::memcmp (coefficients.coefficients, other.coefficients.coefficients, sizeof (coefficients.coefficients)) == 0;
}

//==============================================================================
FilterDataObject::Broadcaster::~Broadcaster()
{
    masterReference.clear();
}

bool FilterDataObject::Broadcaster::connectToFilterData (ComplexDataUIBase* data)
{
    auto* fd = dynamic_cast<FilterDataObject*> (data);

    if (fd == nullptr)
        return false;

    const ScopedWriteLock sl (fd->getDataLock());
    fd->removeDeadEntries();

    const auto n = fd->numEntries.load();

    if (fd->getIndexOf (this) != -1 || n >= maxNumEntries)
        return false;

    fd->entries[(size_t) n] = { this, {} };
    fd->numEntries = n + 1;
    fd->getUpdater().sendDisplayIndexMessage (static_cast<float> (n));
    return true;
}

bool FilterDataObject::Broadcaster::disconnectFromFilterData (ComplexDataUIBase* data)
{
    auto* fd = dynamic_cast<FilterDataObject*> (data);

    if (fd == nullptr)
        return false;

    const ScopedWriteLock sl (fd->getDataLock());
    const auto index = fd->getIndexOf (this);

    if (index == -1)
        return false;

    fd->removeEntry (index);
    return true;
}

//==============================================================================
FilterDataObject::FilterDataObject()
{
    getUpdater().addEventListener (this);
}

FilterDataObject::~FilterDataObject()
{
    getUpdater().removeEventListener (this);
    masterReference.clear();
}

void FilterDataObject::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    // Nodes are bound and unbound on other threads while this runs.
    const ScopedWriteLock sl (getDataLock());
    removeDeadEntries();

    for (int i = 0; i < numEntries.load(); ++i)
    {
        auto& e = entries[(size_t) i];

        if (auto* node = dynamic_cast<dravix::data::filter_base*> (e.broadcaster.get()))
            e.cachedCoefficients = node->getDisplayCoefficients();
    }
}

int FilterDataObject::getNumCoefficientSets() const
{
    const ScopedReadLock sl (getDataLock());
    return numEntries.load();
}

FilterDataObject::CoefficientSet FilterDataObject::getCoefficientSet (int index) const
{
    const ScopedReadLock sl (getDataLock());

    if (! juce::isPositiveAndBelow (index, numEntries.load()))
        return {};

    return entries[(size_t) index].cachedCoefficients;
}

void FilterDataObject::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate <= 0.0 || newSampleRate == sampleRate.load())
        return;

    sampleRate = newSampleRate;
    getUpdater().sendDisplayIndexMessage (static_cast<float> (newSampleRate));
}

int FilterDataObject::getIndexOf (const Broadcaster* b) const noexcept
{
    for (int i = 0; i < numEntries.load(); ++i)
        if (entries[(size_t) i].broadcaster.get() == b)
            return i;

    return -1;
}

void FilterDataObject::removeEntry (int index) noexcept
{
    const auto last = numEntries.load() - 1;

    if (index != last)
        std::swap (entries[(size_t) index], entries[(size_t) last]);

    entries[(size_t) last] = {};
    numEntries = last;
}

void FilterDataObject::removeDeadEntries() noexcept
{
    for (int i = numEntries.load(); --i >= 0;)
        if (entries[(size_t) i].broadcaster.get() == nullptr)
            removeEntry (i);
}

} // namespace quor
