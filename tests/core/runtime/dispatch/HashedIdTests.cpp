#include "core/runtime/dispatch/HashedPath.h"
#include "core/runtime/dispatch/StringBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace quor::dispatch;

TEST (HashedId, HashIsThirtyOneTimesPolynomialOverSignedBytes)
{
    struct Case { const char* text; int32_t hash; };

    const Case cases[] = {
        { "",       0 },
        { "a",      97 },
        { "ab",     97 * 31 + 98 },
        { "*",      42 },
        { "\xe9",   -23 },                  // a byte above 127 counts as negative
        { "a\xe9",  97 * 31 - 23 },
        { "modules", 1227433863 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (HashedId (c.text).getHash(), c.hash);
    }

    // Long texts wrap at 32 bits instead of overflowing.
    uint32_t expected = 0;

    for (auto ch : std::string ("attributeattributeattribute"))
        expected = expected * 31u + (uint32_t) (int32_t) (int8_t) ch;

    EXPECT_EQ (HashedId ("attributeattributeattribute").getHash(), (int32_t) expected);
}

TEST (HashedId, FixedIdsOfTheSystemHaveDistinctHashes)
{
    const char* const fixedIds[] = { "modules", "automation", "listener",
                                     "namecolour", "bypassed", "other", "attribute" };

    std::map<int32_t, const char*> seen;

    for (auto* text : fixedIds)
    {
        const HashedId id (text);
        EXPECT_NE (id.getHash(), (int32_t) HashedId::Kind::wildcard) << text;
        EXPECT_TRUE (seen.emplace (id.getHash(), text).second) << text << " collides with " << seen[id.getHash()];

        for (auto* other : fixedIds)
            EXPECT_EQ (id.matches (HashedId (other)), std::strcmp (text, other) == 0) << text << " / " << other;
    }
}

TEST (HashedId, MatchingFollowsKindAndHash)
{
    const juce::Identifier modulesIdentifier ("modules");

    struct Case { HashedId a, b; bool matches; };

    const Case cases[] = {
        { HashedId ("modules"),    HashedId ("modules"),          true },
        { HashedId ("modules"),    HashedId (modulesIdentifier),  true },     // texts of either kind
        { HashedId ("modules"),    HashedId ("automation"),       false },
        { HashedId::wildcard(),    HashedId ("automation"),       true },
        { HashedId ("modules"),    HashedId::wildcard(),          true },
        { HashedId::wildcard(),    HashedId::wildcard(),          true },
        { HashedId(),              HashedId(),                    false },    // empty never matches
        { HashedId(),              HashedId::wildcard(),          false },
        { HashedId (""),           HashedId ("modules"),          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a.toString() + " / " + c.b.toString());
        EXPECT_EQ (c.a.matches (c.b), c.matches);
    }

    EXPECT_EQ (HashedId (modulesIdentifier).getKind(), HashedId::Kind::identifier);
    EXPECT_EQ (HashedId ("modules").getKind(), HashedId::Kind::literal);
}

TEST (HashedId, WildcardReadsAsAStarFromItsOwnKindFieldEvenWhenCopied)
{
    auto copy = std::make_unique<HashedId> (HashedId::wildcard());
    HashedId assigned ("x");

    {
        const auto original = HashedId::wildcard();
        assigned = original;
    }

    for (const auto* id : { copy.get(), &assigned })
    {
        EXPECT_EQ (id->getHash(), 42);
        EXPECT_EQ (id->getLength(), 1u);
        EXPECT_EQ (id->toString(), "*");
        EXPECT_EQ (*id->getText(), '*');

        const auto* object = reinterpret_cast<const char*> (id);
        EXPECT_TRUE (id->getText() >= object && id->getText() < object + sizeof (HashedId));
    }
}

TEST (HashedPath, DefaultPathIsFourWildcards)
{
    const HashedPath everything;

    for (int level = 0; level < HashedPath::numLevels; ++level)
        EXPECT_TRUE (everything[level].isWildcard());

    const HashedPath modules (HashedId ("modules"));
    EXPECT_EQ (modules[HashedPath::sourceManagerLevel].toString(), "modules");
    EXPECT_TRUE (modules[HashedPath::slotLevel].isWildcard());
    EXPECT_TRUE (modules.text.isEmpty());
}

TEST (StringBuilder, AppendsTextsAndNumbersAndStaysTerminated)
{
    StringBuilder b;
    EXPECT_STREQ (b.get(), "");

    b << "modules" << "." << juce::String ("Sampler1") << "." << 3 << (juce::int64) -42;
    EXPECT_STREQ (b.get(), "modules.Sampler1.3-42");
    EXPECT_EQ (b.length(), 21u);

    b << std::numeric_limits<juce::int64>::min();
    EXPECT_EQ (b.toString(), "modules.Sampler1.3-42" + juce::String (std::numeric_limits<juce::int64>::min()));
}

TEST (StringBuilder, KeepsItsTextWhenItOutgrowsTheInlineStorage)
{
    StringBuilder b;
    juce::String expected;

    for (int i = 0; i < 40; ++i)
    {
        b << "segment" << i << ".";
        expected << "segment" << i << ".";
        ASSERT_STREQ (b.get(), expected.toRawUTF8()) << "after " << i;
    }

    const auto copy = b;
    EXPECT_STREQ (copy.get(), expected.toRawUTF8());

    // Appending its own text reads it before the storage moves.
    b << b.get();
    EXPECT_EQ (b.toString(), expected + expected);
}
