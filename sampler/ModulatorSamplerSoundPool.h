#pragma once

#include "resources/PoolBase.h"

namespace quor
{

/** The pool of the sampler's sounds in a file handler's pool collection: it will share loaded
    sample sounds between samplers and report the memory they use.

    The sampler's streaming sounds are not built yet, so the pool holds none: it lists nothing,
    writes nothing and uses no memory. Its cleaner timer already runs every 300 ms on the message
    thread, where unused sounds will be dropped. Owned by the pool collection; message thread and
    loading threads.
*/
class ModulatorSamplerSoundPool : public PoolBase,
                                  private juce::Timer
{
public:
    ModulatorSamplerSoundPool (MainController* mc, FileHandlerBase* parent);
    ~ModulatorSamplerSoundPool() override;

    int getNumLoadedFiles() const override;
    PoolHelpers::Reference getReference (int index) const override;
    void clearData() override;
    juce::var getAdditionalData (const PoolHelpers::Reference& reference) const override;
    juce::StringArray getTextDataForId (int index) const override;
    juce::Result writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& reference) override;
    juce::Identifier getFileTypeName() const override;

    /** The bytes that the pooled sounds keep in memory. */
    std::int64_t getMemoryUsageForAllSamples() const noexcept;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSoundPool)
};

} // namespace quor
