#include "ui/complex_data/Table.h"

namespace quor
{

Table::Table()
{
    graphPoints.add ({ 0.0f, 0.0f });
    graphPoints.add ({ 1.0f, 1.0f });
}

Table::~Table() = default;

juce::String Table::getDefaultTextValue (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

void Table::setYTextConverter (ValueTextConverter newConverter)
{
    SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());
    yConverter = std::move (newConverter);
}

juce::String Table::getYValueText (float value) const
{
    SimpleReadWriteLock::ScopedReadLock sl (getDataLock());
    return yConverter != nullptr ? yConverter (value) : getDefaultTextValue (value);
}

void Table::setXTextConverter (ValueTextConverter newConverter)
{
    SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());
    xConverter = std::move (newConverter);
}

juce::String Table::getXValueText (float value) const
{
    SimpleReadWriteLock::ScopedReadLock sl (getDataLock());
    return xConverter != nullptr ? xConverter (value) : getDefaultTextValue (value);
}

void Table::fillLookUpTable()
{
    SimpleReadWriteLock::ScopedWriteLock sl (getDataLock());

    const auto size = getTableSize();
    auto* data = getWritePointer();

    for (int i = 0; i < size; ++i)
        data[i] = getInterpolatedValue ((float) i / (float) juce::jmax (1, size - 1));
}

float Table::getInterpolatedValue (float x) const noexcept
{
    for (int i = 1; i < graphPoints.size(); ++i)
    {
        const auto& left = graphPoints.getReference (i - 1);
        const auto& right = graphPoints.getReference (i);

        if (x <= right.x)
        {
            const auto width = right.x - left.x;
            const auto alpha = width > 0.0f ? (x - left.x) / width : 1.0f;
            return juce::jmap (alpha, left.y, right.y);
        }
    }

    return graphPoints.getLast().y;
}

} // namespace quor
