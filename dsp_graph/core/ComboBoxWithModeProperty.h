#pragma once

#include "dsp_graph/core/NodeProperty.h"
#include "ui/look_and_feel/DravixComboBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dravix
{

/** The combo box that node editors embed to pick a node's mode: it lists the modes, writes the
    chosen one into the node's tree and follows changes made elsewhere (undo, presets, scripts).

    Message thread only; changes of the stored mode on other threads reach the box through a call
    posted to the message thread, which does nothing once the box is gone.
*/
class ComboBoxWithModeProperty : public juce::ComboBox,
                                 public juce::ComboBox::Listener
{
public:
    ComboBoxWithModeProperty (const juce::String& defaultMode, const juce::Identifier& id);
    ~ComboBoxWithModeProperty() override;

    /** Lists the modes and binds the property to the node; later calls do nothing. */
    void initModes (const juce::StringArray& modes, NodeBase* n);

    void comboBoxChanged (juce::ComboBox*) override;

    /** Selects the item of the stored mode, later on the message thread. */
    void valueTreeCallback (const juce::Identifier& id, const juce::var& newValue);

    NodePropertyT<juce::String> property;

private:
    quor::DravixComboBoxLookAndFeel lookAndFeel;
    juce::UndoManager* undoManager = nullptr;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxWithModeProperty)
};

} // namespace dravix
