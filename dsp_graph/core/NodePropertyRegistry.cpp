#include "dsp_graph/core/NodePropertyRegistry.h"

namespace dravix
{

namespace
{
    juce::SpinLock registryLock;
    int numHandles = 0;
    NodePropertyRegistry* sharedRegistry = nullptr;
}

NodePropertyRegistry::Handle::Handle()
{
    const juce::SpinLock::ScopedLockType sl (registryLock);

    if (numHandles++ == 0)
        sharedRegistry = new NodePropertyRegistry();

    registry = sharedRegistry;
}

NodePropertyRegistry::Handle::~Handle()
{
    const juce::SpinLock::ScopedLockType sl (registryLock);

    if (--numHandles == 0)
    {
        delete sharedRegistry;
        sharedRegistry = nullptr;
    }
}

int NodePropertyRegistry::getNumHandles() noexcept
{
    const juce::SpinLock::ScopedLockType sl (registryLock);
    return numHandles;
}

} // namespace dravix
