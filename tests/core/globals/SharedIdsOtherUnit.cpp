#include "core/globals/AllGlobals.h"
#include "SharedIdsOtherUnit.h"

namespace otherUnit
{

juce::ValueTree writeSampleTree (const juce::var& id)
{
    juce::ValueTree sample ("sample");
    sample.setProperty (quor::SampleIds::ID, id, nullptr);
    return sample;
}

const juce::Identifier& getNetworkId()
{
    return dravix::NetworkPropertyIds::ID;
}

juce::Array<juce::Typeface*> getTypefaces()
{
    using namespace quor::GlobalTypefaces;
    return { boldTypeface.get(), regularTypeface.get(), monoTypeface.get(), monoBoldTypeface.get() };
}

} // namespace otherUnit
