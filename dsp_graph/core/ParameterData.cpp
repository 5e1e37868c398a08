#include "dsp_graph/core/ParameterData.h"

#include "dsp_graph/core/RangeHelpers.h"
#include "dsp_graph/core/TreeIds.h"

namespace dravix::parameter
{

data::data (const juce::String& parameterName, InvertibleRange r)
{
    hasName = parameterName.isNotEmpty();

    const auto numBytes = parameterName.getNumBytesAsUTF8();

    if (numBytes < sizeof (name))
        parameterName.copyToUTF8 (name, sizeof (name));

    setRange (r);
}

void data::setRange (const InvertibleRange& r)
{
    min = (float) r.range.start;
    max = (float) r.range.end;
    skew = (float) r.range.skew;
    interval = (float) r.range.interval;
    inverted = r.inverted;
}

juce::ValueTree data::createValueTree() const
{
    juce::ValueTree v (TreeIds::Parameter);
    RangeHelpers::storeDoubleRange (v, InvertibleRange (min, max, interval, skew, inverted), nullptr);
    v.setProperty (TreeIds::ID, getName(), nullptr);
    v.setProperty (TreeIds::Value, (double) defaultValue, nullptr);
    return v;
}

} // namespace dravix::parameter
