#include "core/controller/MainController.h"

#include "dsp_graph/core/OpaqueNode.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"
#include "ui/widgets/QuorRLottieManager.h"

namespace quor
{

namespace
{
    constexpr int overlayCustomInformation = 8;
    constexpr int overlayCustomErrorMessage = 12;
}

MainController::CustomTypeface::CustomTypeface (juce::Typeface::Ptr t, juce::Identifier i)
    : typeface (std::move (t)), id (std::move (i))
{
    if (typeface != nullptr)
        for (int c = 32; c < 127; ++c)
            widths[c] = typeface->getStringWidth (juce::String::charToString ((juce::juce_wchar) c));
}

juce::String MainController::CustomTypeface::getName() const
{
    if (id.isValid() && ! id.toString().isEmpty())
        return id.toString();

    return typeface != nullptr ? typeface->getName() : juce::String();
}

//==============================================================================
void MainController::setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLaf)
{
    std::unique_ptr<GlobalQuorLookAndFeel> next;

    if (newLaf != nullptr)
    {
        if (newLaf != getCurrentScriptLookAndFeel())
            GlobalScriptCompileBroadcaster::setCurrentScriptLookAndFeel (newLaf);

        next = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (this);
    }
    else
    {
        GlobalScriptCompileBroadcaster::setCurrentScriptLookAndFeel (nullptr);

        if (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::Laf*> (mainLookAndFeel.get()) == nullptr)
            return;

        next = std::make_unique<GlobalQuorLookAndFeel>();
    }

    if (next.get() != mainLookAndFeel.get())
        mainLookAndFeel = std::move (next);
}

juce::WeakReference<RLottieManager> MainController::getRLottieManager()
{
    if (lottieManager == nullptr)
    {
        lottieManager = std::make_unique<QuorRLottieManager> (this);
        const auto r = lottieManager->init();

        if (r.failed() && getCurrentOverlayState() != overlayCustomInformation)
            sendOverlayMessage (overlayCustomErrorMessage, r.getErrorMessage());
    }

    return juce::WeakReference<RLottieManager> (lottieManager.get());
}

//==============================================================================
juce::Typeface::Ptr MainController::findCustomTypeface (const juce::Array<CustomTypeface>& list, const juce::String& name)
{
    for (const auto& entry : list)
        if (entry.getName() == name)
            return entry.typeface;

    return nullptr;
}

float MainController::getStringWidthFromEmbeddedFont (const juce::String& text, const juce::String& fontName,
                                                      float fontSize, float kerning) const
{
    const CustomTypeface* entry = &defaultFont;

    for (const auto& c : customTypefaces)
    {
        if (c.getName() == fontName || (c.typeface != nullptr && c.typeface->getName() == fontName))
        {
            entry = &c;
            break;
        }
    }

    float sum = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto codePoint = (int) p.getAndAdvance();

        // Control characters and everything outside the table add only the kerning.
        const auto index = codePoint < 32 ? 31 : juce::jmin (codePoint, 127);
        sum += entry->widths[index] + kerning;
    }

    return sum * fontSize;
}

juce::Font MainController::getFontFromString (const juce::String& fontName, float fontSize) const
{
    if (fontName == "Default")
        return globalFont;

    for (const auto& c : customTypefaces)
        if (! c.id.isNull() && c.id.toString() == fontName)
            return juce::Font (c.typeface).withHeight (fontSize);

    const auto bold = fontName.contains (" Bold");
    const auto italic = fontName.contains (" Italic");
    const auto reducedName = fontName.replace (" Bold", "").replace (" Italic", "");

    juce::Font f;

    if (auto t = findCustomTypeface (customTypefaces, reducedName))
        f = juce::Font (t).withHeight (fontSize);
    else
        f = juce::Font (reducedName, fontSize, juce::Font::plain);

    if (bold)
        f = f.boldened();

    if (italic)
        f = f.italicised();

    return f;
}

//==============================================================================
void MainController::connectNodeToRuntimeTargets (dravix::OpaqueNode& node, bool add)
{
    if (! node.hasRuntimeTargetCallback())
        return;

    for (const auto& id : neuralNetworks.getIdList())
        if (auto network = neuralNetworks.getOrCreate (id))
            node.connectToRuntimeTarget (add, network->createConnection());
}

} // namespace quor
