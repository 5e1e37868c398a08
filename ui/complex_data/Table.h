#pragma once

#include "ui/complex_data/ComplexDataUIBase.h"

#include <array>
#include <functional>

namespace quor
{

/** An editable curve through graph points, rendered into lookup values that modules read.

    The points and the value-text converter are edited on the message or script thread under the
    data lock; `fillLookUpTable` renders the curve there too.
*/
class Table : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Table>;
    using ValueTextConverter = std::function<juce::String (float)>;

    struct GraphPoint
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    /** A straight line from (0, 0) to (1, 1). */
    Table();
    ~Table() override;

    /** The value × 100, rounded, followed by "%". */
    static juce::String getDefaultTextValue (float value);

    void setYTextConverter (ValueTextConverter newConverter);
    juce::String getYValueText (float value) const;

    /** The text of a table position on the x axis; the default text unless a module sets one. */
    void setXTextConverter (ValueTextConverter newConverter);
    juce::String getXValueText (float value) const;

    /** The text form of the curve is not there yet: only the default curve's empty text is
        accepted, and the curve is written as that.
    */
    bool fromBase64String (const juce::String& text) override   { return text.isEmpty(); }
    juce::String toBase64String() const override                { return {}; }

    /** Renders the curve into the lookup values of the concrete table. */
    void fillLookUpTable();

    virtual int getTableSize() const noexcept = 0;
    virtual const float* getReadPointer() const noexcept = 0;

protected:
    virtual float* getWritePointer() noexcept = 0;

private:
    float getInterpolatedValue (float x) const noexcept;

    juce::Array<GraphPoint> graphPoints;
    ValueTextConverter yConverter = getDefaultTextValue;
    ValueTextConverter xConverter = getDefaultTextValue;

    JUCE_DECLARE_NON_COPYABLE (Table)
};

/** The table that modules own: 512 lookup values. */
class SampleLookupTable : public Table
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SampleLookupTable>;

    static constexpr int tableSize = 512;

    SampleLookupTable() = default;

    int getTableSize() const noexcept override              { return tableSize; }
    const float* getReadPointer() const noexcept override   { return lookup.data(); }

protected:
    float* getWritePointer() noexcept override              { return lookup.data(); }

private:
    std::array<float, tableSize> lookup {};
};

} // namespace quor
