#include "ui/look_and_feel/PopupLookAndFeel.h"

#include "core/controller/DeviceType.h"
#include "core/globals/GlobalTypefaces.h"
#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"
#include "ui/widgets/WidgetColourIds.h"

namespace quor
{

namespace
{
    bool isDesktop() noexcept
    {
        return DeviceType::getCurrentDeviceType() == DeviceType::Desktop;
    }

    juce::ColourGradient verticalGradient (juce::Colour top, float y0, juce::Colour bottom, float y1)
    {
        return juce::ColourGradient::vertical (top, y0, bottom, y1);
    }

    juce::Rectangle<int> getComboBoxTextArea (const juce::ComboBox& box)
    {
        const auto w = box.getWidth();
        const auto h = box.getHeight();
        return h >= 20 ? juce::Rectangle<int> (5, 5, w - 25, h - 10)
                       : juce::Rectangle<int> (5, 2, w - 25, h - 4);
    }

    /** Two triangles, up over down, in the coordinates the arrow was drawn in. */
    juce::Path createComboBoxArrow()
    {
        juce::Path p;
        p.addTriangle (260.0f, 382.362f, 280.0f, 382.362f, 270.0f, 372.362f);
        p.addTriangle (260.0f, 387.362f, 280.0f, 387.362f, 270.0f, 397.362f);
        return p;
    }

    PopupLookAndFeel::MenuPresenter& getPresenter()
    {
        static PopupLookAndFeel::MenuPresenter presenter;
        return presenter;
    }
}

juce::Font getLatoFont (bool bold, float height)
{
    const auto face = bold ? GlobalTypefaces::Face::bold : GlobalTypefaces::Face::regular;
    return juce::Font (juce::Typeface::Ptr (GlobalTypefaces::getSharedTypeface (face))).withHeight (height);
}

PopupLookAndFeel::PopupLookAndFeel()
    : menuFont (getLatoFont (true, 14.0f))
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF333333));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFAAAAAA));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFAAAAAA));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFF333333));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFFAAAAAA));
}

int PopupLookAndFeel::showAtComponent (juce::PopupMenu& menu, juce::Component* target, bool alignToComponent)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (target);

    if (target != nullptr)
        options = options.withTargetScreenArea (target->getScreenBounds());

    if (! alignToComponent)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        options = options.withTargetScreenArea (juce::Rectangle<int>().withPosition (mouse));
    }

    if (auto& presenter = getPresenter())
        return presenter (menu, options);

    return menu.showMenu (options);
}

void PopupLookAndFeel::setMenuPresenter (MenuPresenter newPresenter)
{
    getPresenter() = std::move (newPresenter);
}

void PopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto base = findColour (juce::PopupMenu::backgroundColourId);
    g.setGradientFill (verticalGradient (base.withMultipliedBrightness (1.1f), 0.0f,
                                         base.withMultipliedBrightness (0.9f), (float) height));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colour (0xFF555555));
    g.drawRect (0, 0, width, height, 1);

    g.setColour (findColour (juce::PopupMenu::textColourId));
}

void PopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
        r.removeFromTop (juce::jmax (0, r.getHeight() / 2 - 1));
        g.setColour (juce::Colour (0x55999999));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                       : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        const auto hl = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (verticalGradient (hl.withMultipliedBrightness (1.4f), 0.0f,
                                             hl.withMultipliedBrightness (1.1f), (float) r.getHeight()));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), (r.getHeight() * 5) / 4)).reduced (3).toFloat();

    if (icon != nullptr)
    {
        if (auto* drawablePath = dynamic_cast<const juce::DrawablePath*> (icon))
        {
            auto p = drawablePath->getPath();
            p.applyTransform (p.getTransformToScaleToFit (iconArea, true));
            g.fillPath (p);
        }
        else
        {
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight (juce::jmin (r.getWidth(), (int) arrowH)).getX();
        const auto halfH = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (arrow);
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font PopupLookAndFeel::getPopupMenuFont()
{
    auto f = menuFont;

    if (menuFont.getTypefaceName() == "Oxygen")
        f.setHeight (isDesktop() ? 16.0f : 24.0f);

    return f;
}

void PopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                  int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (! isDesktop())
    {
        idealHeight = 28;
        idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 50;
        return;
    }

    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0)
    {
        const auto maxHeight = (float) standardMenuItemHeight / 1.3f;

        if (font.getHeight() > maxHeight)
            font.setHeight (maxHeight);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }

    idealHeight = juce::jmax (idealHeight, 18);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2;
}

void PopupLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    const juce::Colour edge (0xFF282828);
    juce::Rectangle<int> r (0, 0, width, juce::jmax (0, height));

    g.setColour (edge);
    g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
    g.fillRect (r.removeFromBottom (juce::jmin (1, r.getHeight())));

    g.setGradientFill (verticalGradient (edge, 0.0f, juce::Colour (0xFF232323), (float) height));
    g.fillRect (r);

    g.setColour (juce::Colour (0xFF959595));
    g.drawLine (0.0f, (float) height, (float) width, (float) height, 1.0f);
}

void PopupLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                        bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    if (! menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (juce::PopupMenu::textColourId, false));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        const auto hl = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (verticalGradient (hl.withMultipliedBrightness (1.4f), 0.0f,
                                             hl.withMultipliedBrightness (1.1f), (float) height));
        g.fillRect (0, 0, width, height);
        g.setColour (juce::Colour (0xFF444444));
    }
    else
    {
        g.setColour (juce::Colour (0xFFBDBDBD));
    }

    g.setFont (getPopupMenuFont());
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Component* PopupLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    auto* parent = options.getParentComponent();
    const auto type = DeviceType::getCurrentDeviceType();

    // The audio-unit extensions live in a host's view, where only our own top-level window may
    // hold the menu.
    if (parent == nullptr && (type == DeviceType::iPadAUv3 || type == DeviceType::iPhoneAUv3))
        if (auto* target = options.getTargetComponent())
            return target->getTopLevelComponent();

    return parent;
}

bool PopupLookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    return true;
}

void PopupLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                     int, int, int, int, juce::ComboBox& box)
{
    const auto c = box.findColour (WidgetColourIds::textColourId, true);
    box.setColour (juce::ComboBox::textColourId, c);

    GlobalQuorLookAndFeel::paintWidgetBackground (g, 0, 0, width, height - 2, &box, isButtonDown);

    static const auto arrow = createComboBoxArrow();
    const juce::Rectangle<float> arrowArea ((float) (width - 20), (float) (height - 12) * 0.5f, 12.0f, 12.0f);

    g.setColour (c);
    g.fillPath (arrow, arrow.getTransformToScaleToFit (arrowArea, true));
}

juce::Font PopupLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return menuFont;
}

void PopupLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (getComboBoxTextArea (box));
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PopupLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label)
                       .withTargetScreenArea (box.getScreenBounds());

    const auto alignment = box.getProperties()["popupAlignment"].toString();

    if (alignment.isEmpty())
        return options;

    auto scale = 1.0;

    for (auto* c = static_cast<juce::Component*> (&box); c != nullptr; c = c->getParentComponent())
    {
        const auto t = c->getTransform();
        scale *= (std::abs ((double) t.mat00) + std::abs ((double) t.mat11)) * 0.5;
    }

    const auto w = (double) box.getWidth() * scale;
    const auto h = (double) box.getHeight() * scale;
    auto dx = 0.0, dy = 0.0;

    if (alignment == "topRight")          { dx = w; dy = -h; }
    else if (alignment == "bottomRight")  { dx = w; }
    else if (alignment == "top")          { dy = -h; }

    const auto area = options.getTargetScreenArea();
    return options.withTargetScreenArea (area.withPosition (juce::roundToInt (area.getX() + dx),
                                                            juce::roundToInt (area.getY() + dy)));
}

void PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (box.findColour (WidgetColourIds::textColourId, false).withMultipliedAlpha (0.5f));
    g.setFont (menuFont);
    g.drawFittedText (box.getTextWhenNothingSelected(), getComboBoxTextArea (box), label.getJustificationType(), 1);
}

void PopupLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Colour textColour (0xCCFFFFFF);

    g.fillAll (juce::Colour (0xFF444444));
    g.setColour (textColour);
    g.drawRect (0, 0, width, height, 1);
    g.setFont (getLatoFont (true, 14.0f));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

juce::Rectangle<int> PopupLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    const auto w = component.getWidth();
    const auto h = component.getHeight();
    const auto textW = juce::jmin (200, w / 3);
    return { textW, 1, w - textW - h - 2, h - 3 };
}

} // namespace quor
