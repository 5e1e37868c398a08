#include "dsp_graph/core/ComboBoxWithModeProperty.h"

namespace dravix
{

ComboBoxWithModeProperty::ComboBoxWithModeProperty (const juce::String& defaultMode, const juce::Identifier& id)
    : property (id, defaultMode)
{
    setLookAndFeel (&lookAndFeel);
    addListener (this);
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffaaaaaa));
}

ComboBoxWithModeProperty::~ComboBoxWithModeProperty()
{
    removeListener (this);
    setLookAndFeel (nullptr);
}

void ComboBoxWithModeProperty::initModes (const juce::StringArray& modes, NodeBase* n)
{
    if (initialised)
        return;

    clear (juce::dontSendNotification);
    addItemList (modes, 1);
    undoManager = n->getUndoManager();
    property.initialise (n);
    property.setAdditionalCallback ([this] (const juce::Identifier& id, const juce::var& v) { valueTreeCallback (id, v); });
    initialised = true;
}

void ComboBoxWithModeProperty::comboBoxChanged (juce::ComboBox*)
{
    if (initialised)
        property.storeValue (getText(), undoManager);
}

void ComboBoxWithModeProperty::valueTreeCallback (const juce::Identifier&, const juce::var& newValue)
{
    juce::Component::SafePointer<ComboBoxWithModeProperty> safeThis (this);
    const auto text = newValue.toString();

    juce::MessageManager::callAsync ([safeThis, text]
    {
        if (auto* box = safeThis.getComponent())
        {
            for (int i = 0; i < box->getNumItems(); ++i)
            {
                if (box->getItemText (i) == text)
                {
                    box->setSelectedItemIndex (i, juce::dontSendNotification);
                    return;
                }
            }
        }
    });
}

} // namespace dravix
