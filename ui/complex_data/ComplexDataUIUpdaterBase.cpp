#include "ui/complex_data/ComplexDataUIUpdaterBase.h"

namespace quor
{

ComplexDataUIUpdaterBase::EventListener::~EventListener() = default;

ComplexDataUIUpdaterBase::~ComplexDataUIUpdaterBase() = default;

void ComplexDataUIUpdaterBase::addEventListener (EventListener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* l)
{
    listeners.removeAllInstancesOf (l);
}

void ComplexDataUIUpdaterBase::sendContentChangeMessage (juce::var data)
{
    // A listener may remove itself while it is being told, so walk a copy.
    const auto current = listeners;

    for (auto& l : current)
        if (auto* listener = l.get())
            listener->onComplexDataEvent (EventType::ContentChange, data);
}

} // namespace quor
