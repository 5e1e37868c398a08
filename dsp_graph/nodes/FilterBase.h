#pragma once

#include "ui/complex_data/FilterDataObject.h"

namespace dravix::data
{

/** The part of every filter node that publishes its response to the filter data object of the
    node's filter slot.

    The node owns it as a base. It points at the bound data object without keeping it alive (the
    node's external data slot does that) and carries the broadcaster that the data object asks for
    the node's coefficients. Binding runs on the thread that builds or edits the network;
    `refreshFilterDisplay` may run on any thread, the audio thread included: it never waits or
    allocates.
*/
class filter_base : public quor::FilterDataObject::Broadcaster
{
public:
    ~filter_base() override = default;

    /** Moves the broadcaster from the previously bound object to the new one (null unbinds). */
    virtual void setExternalData (quor::ComplexDataUIBase* newData, int index)
    {
        juce::ignoreUnused (index);

        disconnectFromFilterData (externalData);
        externalData = newData;
        connectToFilterData (externalData);
    }

    /** The node's current response at its sample rate; the all-zero set while it is disabled. */
    virtual quor::FilterDataObject::CoefficientSet getDisplayCoefficients() const = 0;

    /** Tells the displays that the response changed: posts this node's entry index on the bound
        object for its next tick. When a binding holds the object's lock the index is not looked
        up and 0 is posted; the refresh asks every node anyway.
    */
    void refreshFilterDisplay() noexcept
    {
        auto* fd = dynamic_cast<quor::FilterDataObject*> (externalData);

        if (fd == nullptr)
            return;

        float position = 0.0f;

        if (quor::SimpleReadWriteLock::ScopedTryReadLock sl (fd->getDataLock()); sl)
            position = static_cast<float> (juce::jmax (0, fd->getIndexOf (this)));

        fd->getUpdater().sendDisplayIndexMessage (position);
    }

    quor::ComplexDataUIBase* getBoundData() const noexcept     { return externalData; }

protected:
    quor::ComplexDataUIBase* externalData = nullptr;
};

} // namespace dravix::data
