#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quor
{

/** The root of the framework's look-and-feels: popup menus, menu bars, combo boxes, tooltips and
    the content split of property components in the framework's dark style. Everything it does not
    override draws as `juce::LookAndFeel_V3`. Look-and-feels that want nothing else from the
    framework (the filter graph's default drawing, table headers) derive from it directly.

    Panels, dialogs and widgets create their own instances and set them on what they own; an
    instance holds only its colour table and menu font. Message thread only.
*/
class PopupLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PopupLookAndFeel();

    /** Shows `menu` modally at `target` (its screen bounds, or an empty area at the mouse unless
        `alignToComponent`) and returns the chosen item id, 0 when dismissed.
    */
    static int showAtComponent (juce::PopupMenu& menu, juce::Component* target, bool alignToComponent);

    /** What actually shows a menu for `showAtComponent` and returns the chosen id. The default
        runs JUCE's modal menu loop; a test, which has no display, installs one that picks an item.
    */
    using MenuPresenter = std::function<int (juce::PopupMenu&, const juce::PopupMenu::Options&)>;

    /** Replaces the presenter; an empty function restores JUCE's modal menu. Message thread. */
    static void setMenuPresenter (MenuPresenter newPresenter);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override;

    /** Also writes the box's `juce::ComboBox::textColourId` from its widget text colour, so that
        the box's label follows the widget colour.
    */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** JUCE's options, with the target area moved by the box's "popupAlignment" property
        ("topRight", "bottomRight" or "top"), measured in the box's on-screen scale.
    */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

protected:
    juce::Font menuFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupLookAndFeel)
};

/** A font of the framework's embedded Lato faces at the given height. */
juce::Font getLatoFont (bool bold, float height);

} // namespace quor
