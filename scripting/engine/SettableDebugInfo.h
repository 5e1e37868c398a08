#pragma once

#include "scripting/engine/DebugInformationBase.h"

namespace quor
{

/** A debugger row whose texts are set directly instead of being asked of an object: API classes
    show their constants with it, the interpreter the rows it builds itself. The creator fills the
    members after construction and then hands the row out by reference count.

    Built and read on the message thread. Shows no object, so it has no children, no location and
    no double-click or popup action.
*/
class SettableDebugInfo : public DebugInformationBase
{
public:
    SettableDebugInfo() = default;

    int getType() const override                            { return type; }
    juce::String getTextForName() const override            { return name; }
    juce::String getTextForExtraColumn() const override     { return extraText; }
    juce::String getTextForType() const override            { return typeText; }
    juce::String getTextForDataType() const override        { return dataType; }
    juce::String getTextForValue() const override           { return value; }
    bool isWatchable() const override                       { return watchable; }
    bool isAutocompleteable() const override                { return autocompleteable; }
    juce::String getCodeToInsert() const override           { return codeToInsert; }
    juce::AttributedString getDescription() const override  { return description; }

    int type = 0;
    juce::String name;
    juce::String dataType;
    juce::String typeText;
    juce::String value;
    juce::String codeToInsert;
    juce::String extraText;
    juce::AttributedString description;
    bool watchable = true;
    bool autocompleteable = true;
};

} // namespace quor
