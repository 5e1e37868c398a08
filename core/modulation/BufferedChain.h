#pragma once

#include "core/modulation/ModulatorChain.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace quor
{

/** The per-block values of one declared modulator chain of a module: a buffer of values, or
    none when the block is constant (`output` null, `constantValue` holds).

    Owned by the module's `BufferedChainArray`. Buffers are sized by `prepareToPlay` outside the
    audio thread; every evaluation runs on the audio thread and never allocates or waits.
*/
class ModulatorChain::BufferedChain
{
public:
    enum Option
    {
        Normal = 0,
        VoiceStartOnly = 1
    };

    using EnvelopeCallback = std::function<void (int voiceIndex, EnvelopeModulator* env,
                                                 const float* values, int startSample, int numSamples)>;

    BufferedChain() = default;
    BufferedChain (BufferedChain&&) = default;
    BufferedChain& operator= (BufferedChain&&) = default;

    ModulatorChain* getChain() const noexcept                   { return chain.get(); }

    /** Prepares the chain and, for a normal chain, carves the three value buffers. */
    void prepareToPlay (double newSampleRate, int blockSize);

    /** The voice's start value (voice-start modulators, envelopes and the monophonic values). */
    float startVoice (int voiceIndex);

    void calculateMonophonicModulationValues (int startSample, int numSamples);
    void calculateModulationValuesForVoice (int voiceIndex, int startSample, int numSamples);

    /** A monophonic consumer's whole evaluation over the records [first, last). */
    static void calculateMonophonicBlock (BufferedChain* first, BufferedChain* last, int startSample, int numSamples);

    /** For a record that checks for constant blocks and has an output: when the range's values
        lie within 0.001 of each other and around the voice's last value, the range counts as
        constant (its first value becomes the last value and `constantValue`, the output is
        dropped); otherwise `constantValue` becomes 1. Audio thread.
    */
    void collapseConstantRange (int voiceIndex, int startSample, int numSamples) noexcept;

    /** The values of the last evaluation from `startSample` on, or null when constant. */
    const float* getOutput() const noexcept                     { return output; }
    float getNeutralValue() const noexcept;

    float* getVoiceBuffer() const noexcept                      { return voiceValues; }
    float* getMonophonicBuffer() const noexcept                 { return monoValues; }
    float* getScratchBuffer() const noexcept                    { return scratchValues; }

    EnvelopeCallback envelopeCallback;
    int option = Normal;
    bool constantCheckDone = false;
    bool checkForConstantBlocks = false;
    bool includeMonophonicValues = true;
    bool useMonophonicBufferDirectly = true;
    float constantValue = 1.0f;
    std::array<float, 256> voiceConstants {};
    std::array<float, 256> lastVoiceValues {};
    float monophonicConstantValue = 1.0f;
    const float* output = nullptr;

private:
    friend class ModulatorChain::BufferedChainArray;

    /** Lets the modulator write into the scratch buffer, then folds its values into `dest`. */
    void evaluate (TimeModulation& m, float* dest, int startSample, int numSamples) noexcept;

    void combineMonophonicValues (int startSample, int numSamples) noexcept;

    std::unique_ptr<ModulatorChain> chain;
    juce::HeapBlock<float> memory;
    int allocatedBlockSize = 0;
    int capacity = 0;
    float* voiceValues = nullptr;
    float* monoValues = nullptr;
    float* scratchValues = nullptr;
};

//==============================================================================
/** The declared internal chains of a modulated module and their records.

    The module registers its chains in its constructor (`addChain`), in the order that is their
    index, and makes them with `finalise`. Built and prepared outside the audio thread; the
    records are evaluated on it.
*/
class ModulatorChain::BufferedChainArray
{
public:
    BufferedChainArray() = default;

    void addChain (Processor* owner, const juce::String& id, int option = BufferedChain::Normal,
                   Modulation::Mode mode = Modulation::GainMode);

    /** Creates the chains and records of the registered descriptions. */
    void finalise();

    void prepareToPlay (double newSampleRate, int blockSize);

    bool isFinalised() const noexcept                           { return finalised; }
    int size() const noexcept                                   { return (int) records.size(); }
    BufferedChain& operator[] (int index)                       { return records[(size_t) index]; }

    BufferedChain* begin() noexcept                             { return records.data(); }
    BufferedChain* end() noexcept                               { return records.data() + records.size(); }

private:
    struct Description
    {
        Processor* owner;
        juce::String id;
        int option;
        Modulation::Mode mode;
    };

    std::vector<Description> descriptions;
    std::vector<BufferedChain> records;
    bool finalised = false;
};

} // namespace quor
