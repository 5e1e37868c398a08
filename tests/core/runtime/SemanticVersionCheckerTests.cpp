#include "core/runtime/SemanticVersionChecker.h"

#include <gtest/gtest.h>

namespace quor
{

TEST (SemanticVersionChecker, ParsesThreePartsAndRejectsOtherCounts)
{
    struct Case { const char* text; bool valid; int major, minor, patch; };

    const Case cases[] = {
        { "1.0.0",      true,  1, 0, 0 },
        { "v2.1.3",     true,  2, 1, 3 },
        { "V2.1.3",     true,  2, 1, 3 },
        { "2.1.3v",     true,  2, 1, 3 },
        { "2.v1.V3",    true,  2, 1, 3 },
        { "1..3",       true,  1, 0, 3 },
        { "a.b.c",      true,  0, 0, 0 },
        { "1.2.3-beta", true,  1, 2, 3 },
        { " 4. -5.+6",  true,  4, -5, 6 },
        { "2.1",        false, 0, 0, 0 },
        { "2.1.3.4",    false, 0, 0, 0 },
        { "",           false, 0, 0, 0 },
        { "v",          false, 0, 0, 0 },
        { "..",         true,  0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SemanticVersionChecker::VersionNumber n;
        SemanticVersionChecker::parseVersion (n, c.text);

        EXPECT_EQ (n.isValid, c.valid) << c.text;
        EXPECT_EQ (n.major, c.major) << c.text;
        EXPECT_EQ (n.minor, c.minor) << c.text;
        EXPECT_EQ (n.patch, c.patch) << c.text;
    }
}

TEST (SemanticVersionChecker, InvalidTextKeepsThePreviousNumbers)
{
    SemanticVersionChecker::VersionNumber n;
    SemanticVersionChecker::parseVersion (n, "3.4.5");
    SemanticVersionChecker::parseVersion (n, "3.4");

    EXPECT_FALSE (n.isValid);
    EXPECT_EQ (n.major, 3);
    EXPECT_EQ (n.minor, 4);
    EXPECT_EQ (n.patch, 5);
}

TEST (SemanticVersionChecker, ComparesMajorThenMinorThenPatch)
{
    struct Case { const char* oldText; const char* newText; bool newer; };

    const Case cases[] = {
        { "1.0.0", "1.0.1", true },
        { "1.2.0", "1.1.9", false },
        { "1.2.3", "1.2.3", false },
        { "1.0",   "0.0.1", true },     // the invalid old side counts as 0.0.0
        { "1.9.9", "2.0.0", true },
        { "2.0.0", "1.9.9", false },
        { "4.0.0", "v4.0.1", true },
        { "4.0.0", "4.1", false },
        { "4.0.0", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SemanticVersionChecker (c.oldText, c.newText).isNewer(), c.newer) << c.oldText << " -> " << c.newText;
}

TEST (SemanticVersionChecker, TellsAnOlderGivenVersionWithTheGivenOneOnTheOldSide)
{
    const auto isOld = [] (const char* given) { return SemanticVersionChecker (given, "1.0.0").isNewer(); };

    EXPECT_TRUE (isOld ("0.9.9"));
    EXPECT_FALSE (isOld ("1.0.0"));
    EXPECT_FALSE (isOld ("1.0.1"));
}

} // namespace quor
