#pragma once

#include "resources/PoolHelpers.h"

#include <juce_core/juce_core.h>

namespace quor
{

/** One pooled resource: the decoded data, the reference it was loaded for and its information
    object (what pool browsers show and what a pool data stream stores with the item).

    Reference-counted: strong pool handles, the pool's keep-list and the process-wide shared
    cache own it; weak handles see it vanish. Created and re-read by its pool on the loading
    threads under the pool's lock; the data may be read on any thread that holds a strong handle,
    but a re-read replaces it, so readers that must not see that copy the data first.
*/
template <class DataType>
class PoolEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PoolEntry>;

    explicit PoolEntry (PoolHelpers::Reference r) : reference (std::move (r))
    {
        // Weak handles are made on several threads; the shared pointer must exist before that.
        masterReference.getSharedPointer (this);
    }

    ~PoolEntry() override
    {
        masterReference.clear();
    }

    PoolHelpers::Reference reference;
    DataType data;
    juce::var additionalData;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolEntry)
    JUCE_DECLARE_NON_COPYABLE (PoolEntry)
};

} // namespace quor
