#pragma once

#include <juce_core/juce_core.h>

namespace dravix
{

/** Properties of DSP node types that every plug-in instance of the process shares.

    One registry exists while at least one main controller holds a `Handle` to it: the first
    handle creates it, the last one deletes it. Handles may be taken and released on any thread;
    a process-wide spin lock guards the count.
*/
class NodePropertyRegistry
{
public:
    /** A shared reference to the process-wide registry. */
    class Handle
    {
    public:
        Handle();
        ~Handle();

        NodePropertyRegistry& operator*() const noexcept   { return *registry; }
        NodePropertyRegistry* operator->() const noexcept  { return registry; }

    private:
        NodePropertyRegistry* registry;

        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    /** How many handles the process holds; the registry exists while this is above 0. */
    static int getNumHandles() noexcept;

    juce::NamedValueSet nodeProperties;
    juce::NamedValueSet propertyValues;

private:
    NodePropertyRegistry() = default;
};

} // namespace dravix
