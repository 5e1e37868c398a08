#pragma once

#include "scripting/engine/DebugableObject.h"

namespace quor
{

/** One row of the debugger tree: a name, type and value texts, the code to insert for it, and
    optionally the script object it shows, whose children become the row's children.

    Reference-counted: the debugger tree and the object that built the row share it. Built and
    read on the message thread. A row without an object has no children, an empty location and
    does nothing on a double click or a popup request.
*/
class DebugInformationBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DebugInformationBase>;

    DebugInformationBase() = default;
    ~DebugInformationBase() override;

    /** Forwards to the object shown. */
    virtual void doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify);

    /** Stores the row's code to insert in the object's lookup expression and returns the
        object's popup (owned by the caller), or null.
    */
    virtual juce::Component* createPopupComponent (const juce::MouseEvent& e, juce::Component* parent);

    virtual int getType() const;
    virtual int getNumChildElements() const;
    virtual Ptr getChildElement (int index);
    virtual juce::String getTextForName() const;

    /** The extra column: the object's extra text. */
    virtual juce::String getTextForExtraColumn() const;

    virtual DebugableObjectBase::Location getLocation() const;
    virtual juce::String getTextForType() const;
    virtual juce::String getTextForDataType() const;
    virtual juce::String getTextForValue() const;
    virtual bool isWatchable() const;
    virtual bool isAutocompleteable() const;
    virtual juce::String getCodeToInsert() const;
    virtual juce::AttributedString getDescription() const;

    /** The script object the row shows; null for a row that shows none. */
    virtual DebugableObjectBase* getObject();
    virtual const DebugableObjectBase* getObject() const;

private:
    JUCE_DECLARE_NON_COPYABLE (DebugInformationBase)
};

} // namespace quor
