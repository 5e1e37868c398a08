#include "resources/PoolDataProvider.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Pool-stream restore on arbitrary bytes, then a read of every listed item. Every input must
// give a result and a consistent table, never a crash, a sanitizer report or an unbounded
// allocation.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    quor::PoolBase::DataProvider provider (nullptr);

    if (provider.restorePool (new juce::MemoryInputStream (data, size, false)).failed())
        return 0;

    for (const auto& item : provider.getMetadata())
        std::unique_ptr<juce::MemoryInputStream> (provider.createInputStreamForReference (item["ID"].toString()));

    return 0;
}
