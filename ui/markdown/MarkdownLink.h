#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** A link of the markdown renderer. Only the file-name normalisation is offered here so far,
    which icon factories use to accept ids written as link targets. Any thread.
*/
struct MarkdownLink
{
    struct Helpers
    {
        /** Removes "():,;?", keeps what lies before the last "/", removes ".md", turns spaces
            into "-" and lower-cases the result ("Master Effects" -> "master-effects").
        */
        static juce::String getSanitizedFilename (const juce::String& path)
        {
            auto s = path.removeCharacters ("():,;?");

            if (s.isNotEmpty() && s.containsChar ('/'))
                s = s.upToLastOccurrenceOf ("/", false, false);

            return s.replace (".md", "").replaceCharacter (' ', '-').toLowerCase();
        }
    };
};

} // namespace quor
