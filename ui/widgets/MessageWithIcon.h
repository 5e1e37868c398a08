#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{

/** The message component of an alert window: an icon beside the message text. Owned by the
    dialog that shows it; message thread only.
*/
class MessageWithIcon : public juce::Component
{
public:
    /** Icon types 0 to 3 pick one of the four icons (0: information, 1: warning, 2: question,
        3: error); any other value shows none. The message is markdown; it is shown as plain text.
    */
    MessageWithIcon (int iconType, juce::LookAndFeel* laf, const juce::String& message);

    void paint (juce::Graphics& g) override;

private:
    const int type;
    const juce::String text;

    JUCE_DECLARE_NON_COPYABLE (MessageWithIcon)
};

} // namespace quor
