#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace quor
{

/** A map of 32 bits that several threads set and clear at the same time, one per numbered item
    (a slot of a dispatch sender, for instance). Every operation is a single atomic instruction, so
    any thread, the audio thread included, may use it; it never waits or allocates.

    The map is empty while no bit is set. Bit positions outside 0 to 31 raise `std::out_of_range`
    with the text "out of bounds"; callers check their indexes so that this never happens.
*/
class VoiceBitMap
{
public:
    static constexpr int numBits = 32;

    VoiceBitMap() = default;

    void setBit (int index, bool value)
    {
        const auto mask = maskFor (index);

        if (value)
            bits.fetch_or (mask);
        else
            bits.fetch_and (~mask);
    }

    bool isBitSet (int index) const             { return (bits.load() & maskFor (index)) != 0; }

    bool isEmpty() const noexcept               { return bits.load() == 0; }
    uint32_t getBits() const noexcept           { return bits.load(); }

    /** Empties the map and returns the bits it held, in one step. */
    uint32_t takeBits() noexcept                { return bits.exchange (0); }

    /** Sets every bit that is set in the mask. */
    void addBits (uint32_t mask) noexcept       { bits.fetch_or (mask); }

    void clear() noexcept                       { bits.store (0); }

    /** The mask of one bit position; raises "out of bounds" outside 0 to 31. */
    static uint32_t maskFor (int index)
    {
        if (index < 0 || index >= numBits)
            throw std::out_of_range ("out of bounds");

        return (uint32_t) 1 << index;
    }

private:
    std::atomic<uint32_t> bits { 0 };

    VoiceBitMap (const VoiceBitMap&) = delete;
    VoiceBitMap& operator= (const VoiceBitMap&) = delete;
};

} // namespace quor
