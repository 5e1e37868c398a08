#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
class MouseEvent;
}

namespace quor
{

class DebugInformationBase;

/** Everything the debugger, the watch list and autocomplete can ask of a script-visible object.

    Its defaults build on each other (`getDebugDataType` asks `getDebugName`, which asks
    `getInstanceName`, which asks `getObjectName`), so an object that only names its class shows
    under that name, with an empty value and no children, watchable and offered to autocomplete.

    Owned by whatever owns the concrete object (usually a `juce::var` or the engine). The debugger
    asks on the message thread; the answers must not change the object. Weak references empty when
    the object is destroyed.
*/
class DebugableObjectBase
{
public:
    /** A script file and a character offset in it. */
    struct Location
    {
        juce::String fileName;
        int charNumber = 0;
    };

    DebugableObjectBase();
    virtual ~DebugableObjectBase();

    /** The class name as the script sees it. */
    virtual juce::Identifier getObjectName() const = 0;

    virtual juce::String getDebugValue() const;
    virtual juce::String getDebugName() const;
    virtual juce::String getDebugDataType() const;
    virtual juce::AttributedString getDescription() const;

    /** The text of the debugger row's extra column. */
    virtual juce::String getDebugExtraText() const;
    virtual bool getDebugExtraFlag() const;

    virtual int getTypeNumber() const;
    virtual bool isWatchable() const;
    virtual bool isAutocompleteable() const;

    /** The number of child rows, or -1 when the object lists no children. */
    virtual int getNumChildElements() const;
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index);

    virtual juce::Identifier getInstanceName() const;
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElementForId (const juce::Identifier& memberName);

    /** Appends the names of the object's methods (autocomplete). */
    virtual void getAllFunctionNames (juce::Array<juce::Identifier>& names) const;

    /** Appends the names of the object's constants (autocomplete). */
    virtual void getAllConstants (juce::Array<juce::Identifier>& names) const;

    virtual juce::var getConstantValue (int index) const;

    virtual void doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify);

    /** A popup that shows the object, or null; the caller owns it. */
    virtual juce::Component* createPopupComponent (const juce::MouseEvent& e, juce::Component* parent);

    virtual Location getLocation() const;

    /** The code text of the debugger row through which the object was last reached; set by the
        debugger just before it asks for a popup, so that the popup can find the object again
        after the script is rebuilt.
    */
    juce::String lookupExpression;

private:
    friend class juce::WeakReference<DebugableObjectBase, juce::ReferenceCountedObject>;
    juce::WeakReference<DebugableObjectBase, juce::ReferenceCountedObject>::Master masterReference;

    JUCE_DECLARE_NON_COPYABLE (DebugableObjectBase)
};

} // namespace quor
