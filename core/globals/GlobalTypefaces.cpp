#include "core/globals/GlobalTypefaces.h"

#include "GlobalFontData.h"

#include <array>

namespace quor::GlobalTypefaces
{

namespace
{
    struct FontFile
    {
        const unsigned char* data;
        std::size_t size;
        const char* family;
        const char* style;
    };

    const FontFile& getFontFile (Face face) noexcept
    {
        static const FontFile files[] = {
            { fonts::latoBold,             fonts::latoBoldSize,             "Lato",            "Bold" },
            { fonts::latoRegular,          fonts::latoRegularSize,          "Lato",            "Regular" },
            { fonts::sourceCodeProRegular, fonts::sourceCodeProRegularSize, "Source Code Pro", "Regular" },
            { fonts::sourceCodeProBold,    fonts::sourceCodeProBoldSize,    "Source Code Pro", "Bold" }
        };

        return files[static_cast<size_t> (face)];
    }

    /** The four typefaces made from the embedded files, all at once on first use.

        Released when JUCE shuts down, like JUCE's own font caches, so that the glyphs and paths
        they cache are gone before JUCE's leak counters check at exit; a later use loads them again.
        getInstance is thread-safe and, once they exist, only reads an atomic pointer.
    */
    class LoadedTypefaces : public juce::DeletedAtShutdown
    {
    public:
        LoadedTypefaces()
        {
            for (auto f : { Face::bold, Face::regular, Face::mono, Face::monoBold })
            {
                const auto& file = getFontFile (f);
                auto& t = typefaces[static_cast<size_t> (f)];
                t = juce::Typeface::createSystemTypefaceFor (file.data, file.size);

                // The stand-ins carry these names before the files are read.
                jassert (t->getName() == file.family && t->getStyle() == file.style);
            }
        }

        ~LoadedTypefaces() override
        {
            clearSingletonInstance();
        }

        juce::Typeface& get (Face face) const noexcept     { return *typefaces[static_cast<size_t> (face)]; }

        JUCE_DECLARE_SINGLETON (LoadedTypefaces, false)

    private:
        std::array<juce::Typeface::Ptr, 4> typefaces;
    };

    JUCE_IMPLEMENT_SINGLETON (LoadedTypefaces)

    /** Answers every question with the loaded typeface of its face, loading all four the first
        time. Rendering, measuring and hinting all go through these overrides.
    */
    class EmbeddedTypeface final : public juce::Typeface
    {
    public:
        explicit EmbeddedTypeface (Face f)
            : juce::Typeface (getFontFile (f).family, getFontFile (f).style), face (f)
        {
        }

        float getAscent() const override                    { return loaded().getAscent(); }
        float getDescent() const override                   { return loaded().getDescent(); }
        float getHeightToPointsFactor() const override      { return loaded().getHeightToPointsFactor(); }
        float getStringWidth (const juce::String& text) override    { return loaded().getStringWidth (text); }
        bool isSuitableForFont (const juce::Font& font) const override  { return loaded().isSuitableForFont (font); }
        bool isHinted() const override                      { return loaded().isHinted(); }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                juce::Array<float>& xOffsets) override
        {
            loaded().getGlyphPositions (text, glyphs, xOffsets);
        }

        bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
        {
            return loaded().getOutlineForGlyph (glyphNumber, path);
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                               float fontHeight) override
        {
            return loaded().getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
        }

    private:
        juce::Typeface& loaded() const     { return LoadedTypefaces::getInstance()->get (face); }

        const Face face;
    };
}

juce::Typeface* getSharedTypeface (Face face) noexcept
{
    static const std::array<juce::Typeface::Ptr, 4> shared {
        juce::Typeface::Ptr (new EmbeddedTypeface (Face::bold)),
        juce::Typeface::Ptr (new EmbeddedTypeface (Face::regular)),
        juce::Typeface::Ptr (new EmbeddedTypeface (Face::mono)),
        juce::Typeface::Ptr (new EmbeddedTypeface (Face::monoBold))
    };

    return shared[static_cast<size_t> (face)].get();
}

} // namespace quor::GlobalTypefaces
