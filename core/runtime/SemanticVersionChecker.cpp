#include "core/runtime/SemanticVersionChecker.h"

#include <cstdlib>

namespace quor
{

SemanticVersionChecker::SemanticVersionChecker (const juce::String& oldText, const juce::String& newText)
{
    parseVersion (oldVersion, oldText);
    parseVersion (newVersion, newText);
}

bool SemanticVersionChecker::isNewer() const noexcept
{
    return isNewer (oldVersion, newVersion);
}

void SemanticVersionChecker::parseVersion (VersionNumber& number, const juce::String& text)
{
    const auto withoutV = text.replace ("v", {}, true);

    // StringArray::addTokens would merge or quote; a plain split keeps empty parts between dots.
    juce::StringArray parts;

    if (withoutV.isNotEmpty())
    {
        int start = 0;

        for (;;)
        {
            const auto dot = withoutV.indexOfChar (start, '.');

            if (dot < 0)
            {
                parts.add (withoutV.substring (start));
                break;
            }

            parts.add (withoutV.substring (start, dot));
            start = dot + 1;
        }
    }

    if (parts.size() != 3)
    {
        number.isValid = false;
        return;
    }

    number.isValid = true;
    number.major = std::atoi (parts[0].toRawUTF8());
    number.minor = std::atoi (parts[1].toRawUTF8());
    number.patch = std::atoi (parts[2].toRawUTF8());
}

bool SemanticVersionChecker::isNewer (const VersionNumber& oldV, const VersionNumber& newV) noexcept
{
    if (newV.major != oldV.major)
        return newV.major > oldV.major;

    if (newV.minor != oldV.minor)
        return newV.minor > oldV.minor;

    return newV.patch > oldV.patch;
}

} // namespace quor
