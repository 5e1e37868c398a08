#include "ui/complex_data/ComplexDataUIBase.h"

namespace quor
{

ComplexDataUIBase::~ComplexDataUIBase() = default;

void ComplexDataUIBase::setGlobalUIUpdater (PooledUIUpdater* updater)
{
    SimpleReadWriteLock::ScopedWriteLock sl (dataLock);

    if (globalUIUpdater == nullptr)
        globalUIUpdater = updater;
}

} // namespace quor
