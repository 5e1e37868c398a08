#pragma once

#include <juce_core/juce_core.h>

#include <zstd.h>

#include <new>

namespace zstd
{

/** A zstd dictionary prepared for one direction: compression (a `ZSTD_CDict` at level 19) or
    decompression (a `ZSTD_DDict`).

    Both prepared forms are read-only once made, so one object may be used by any number of
    compressors on any threads at once; the compressors share it through its reference count.
*/
template <typename DataType>
class ZDictionary : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ZDictionary>;

    enum class Use
    {
        compression,
        decompression
    };

    static constexpr int compressionLevel = 19;

    /** Keeps a copy of the bytes and prepares them for the given direction. */
    ZDictionary (const DataType& dictionaryData, Use use) : data (dictionaryData)
    {
        if (use == Use::compression)
            cdict = ZSTD_createCDict (data.getData(), data.getSize(), compressionLevel);
        else
            ddict = ZSTD_createDDict (data.getData(), data.getSize());

        if (cdict == nullptr && ddict == nullptr)
            throw std::bad_alloc();
    }

    ~ZDictionary() override
    {
        ZSTD_freeCDict (cdict);
        ZSTD_freeDDict (ddict);
    }

    const ZSTD_CDict* getCompressionDictionary() const noexcept      { return cdict; }
    const ZSTD_DDict* getDecompressionDictionary() const noexcept    { return ddict; }

private:
    DataType data;
    ZSTD_CDict* cdict = nullptr;
    ZSTD_DDict* ddict = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZDictionary)
};

/** Supplies the bytes of one dictionary compiled into the program. A compressor type names its
    provider as its template parameter; the provider is asked once per process.
*/
template <typename Unused = void>
class DictionaryProviderBase
{
public:
    virtual ~DictionaryProviderBase() = default;

    /** A fresh copy of the dictionary bytes, in zstd's dictionary format. */
    virtual juce::MemoryBlock getDictionaryData() const = 0;
};

/** The provider of compressors that use no dictionary. */
template <typename Unused = void>
class NoDictionaryProvider
{
};

} // namespace zstd
