#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** Reads version texts of the form major.minor.patch and tells whether one version is newer than
    another: the expansion handler warns when an expansion was made with a newer framework, the
    user-preset handler tells old preset versions apart and the project settings refuse a version
    that does not parse.

    A plain value type: make one where it is needed. Any thread but the audio thread (parsing
    allocates).
*/
class SemanticVersionChecker
{
public:
    /** One parsed version. A new record is not valid and reads 0.0.0. */
    struct VersionNumber
    {
        bool isValid = false;
        int major = 0;
        int minor = 0;
        int patch = 0;
    };

    /** Parses the old and the new version text into fresh records. */
    SemanticVersionChecker (const juce::String& oldVersion, const juce::String& newVersion);

    /** True when the new version is greater than the old one; major first, then minor, then
        patch. Validity is not looked at: a text that did not parse counts with the numbers its
        record holds.
    */
    bool isNewer() const noexcept;

    /** Fills the record from the text: every "v" or "V" is removed and the rest split at "."
        (no quoting; two dots in a row give an empty part). Exactly three parts make it valid
        with each part's leading integer read like `atoi`; any other count leaves the numbers
        as they were and marks it invalid.
    */
    static void parseVersion (VersionNumber& number, const juce::String& text);

    /** The same comparison for two records of the caller's own. */
    static bool isNewer (const VersionNumber& oldVersion, const VersionNumber& newVersion) noexcept;

    VersionNumber oldVersion;
    VersionNumber newVersion;
};

} // namespace quor
