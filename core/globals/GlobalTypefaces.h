#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor::GlobalTypefaces
{

/** The framework's four default faces, made from font files compiled into the program. */
enum class Face
{
    bold,       ///< Lato Bold
    regular,    ///< Lato Regular
    mono,       ///< Source Code Pro Regular
    monoBold    ///< Source Code Pro Bold
};

/** Returns the one typeface of `face` that the whole process shares; never null.

    Each is a stand-in named with the family and style of its font file. The real typefaces, all
    four at once, are made from the embedded files the first time one of them is measured or drawn,
    not while the program loads: making the first typeface has JUCE scan every system font, which
    must not happen while a host merely scans the plug-in, nor before JUCE's own statics exist.

    Callable from any thread, at load time too; the first measurement is thread-safe and later ones
    only read. Fonts made from the result keep it alive.
*/
juce::Typeface* getSharedTypeface (Face face) noexcept;

} // namespace quor::GlobalTypefaces
