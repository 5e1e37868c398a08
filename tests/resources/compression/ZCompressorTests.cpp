#include "resources/compression/DictionaryProviders.h"
#include "resources/compression/ZCompressor.h"

#include <gtest/gtest.h>
#include <zdict.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using NoDictionary = zstd::NoDictionaryProvider<void>;

/** A folder of its own under the temporary folder, removed with everything in it. */
struct TemporaryFolder
{
    TemporaryFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("ZCompressorTests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false);
        folder.createDirectory();
    }

    ~TemporaryFolder()    { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const    { return folder.getChildFile (name); }

    juce::File folder;
};

juce::String randomLetters (juce::Random& random, int length)
{
    juce::String text;

    for (int i = 0; i < length; ++i)
        text << juce::String::charToString (static_cast<juce::juce_wchar> ('a' + random.nextInt (26)));

    return text;
}

juce::MemoryBlock randomBytes (juce::Random& random, size_t numBytes)
{
    juce::MemoryBlock bytes (numBytes);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

/** Up to 8 levels, up to 15 properties of 4 to 17 letters with numeric and text values. */
juce::ValueTree randomTree (juce::Random& random, int depth = 0, int maximumDepth = 7)
{
    juce::ValueTree tree (juce::Identifier (randomLetters (random, 4 + random.nextInt (14))));

    for (int i = random.nextInt (16); --i >= 0;)
    {
        const juce::Identifier name (randomLetters (random, 4 + random.nextInt (14)));

        switch (random.nextInt (3))
        {
            case 0:  tree.setProperty (name, random.nextInt(), nullptr); break;
            case 1:  tree.setProperty (name, random.nextDouble() * 1000.0, nullptr); break;
            default: tree.setProperty (name, randomLetters (random, random.nextInt (40)), nullptr); break;
        }
    }

    if (depth < maximumDepth)
        for (int i = random.nextInt (4); --i >= 0;)
            tree.appendChild (randomTree (random, depth + 1, maximumDepth), nullptr);

    return tree;
}

/** A frame whose header claims contentSize bytes, followed by an empty last raw block. */
juce::MemoryBlock forgedFrame (juce::uint64 contentSize)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (ZSTD_MAGICNUMBER));
    out.writeByte (static_cast<char> (0xe0)); // single segment, 8-byte content size, no checksum
    out.writeInt64 (static_cast<juce::int64> (contentSize));
    out.writeByte (1); // last block, raw, size 0
    out.writeByte (0);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock frameWithoutContentSize (const juce::MemoryBlock& content)
{
    auto* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter (context, ZSTD_c_contentSizeFlag, 0);

    juce::MemoryBlock frame (ZSTD_compressBound (content.getSize()));
    const auto size = ZSTD_compress2 (context, frame.getData(), frame.getSize(), content.getData(), content.getSize());
    ZSTD_freeCCtx (context);

    frame.setSize (ZSTD_isError (size) ? 0 : size);
    return frame;
}

std::optional<juce::File> findOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (const auto file = juce::File::createFileWithoutCheckingPath (folder).getChildFile (program); file.existsAsFile())
            return file;

    return std::nullopt;
}

/** Runs a program to its end and returns its exit code, or -1 when it did not start. */
int run (const juce::StringArray& arguments, juce::String& output)
{
    juce::ChildProcess process;

    if (! process.start (arguments))
        return -1;

    output = process.readAllProcessOutput();
    return static_cast<int> (process.getExitCode());
}

// --------------------------------------------------------------------------------------------
// Every compressor type

template <typename Provider> constexpr unsigned expectedDictionaryId = 0;
template <> constexpr unsigned expectedDictionaryId<quor::PresetDictionaryProvider> = 0x47E14FB2;
template <> constexpr unsigned expectedDictionaryId<quor::JavascriptDictionaryProvider> = 0x32148BE8;
template <> constexpr unsigned expectedDictionaryId<quor::SampleMapDictionaryProvider> = 0x1B16FB91;
template <> constexpr unsigned expectedDictionaryId<quor::UserPresetDictionaryProvider> = 0x7F503702;

template <typename Provider>
class EveryCompressor : public testing::Test
{
protected:
    using Compressor = zstd::ZCompressor<Provider>;

    /** The dictionary in a file for the command-line tool's -D option; empty without one. */
    juce::StringArray dictionaryArguments() const
    {
        if constexpr (Compressor::usesDictionary)
        {
            const auto file = temporary.file ("dictionary");
            file.replaceWithData (Provider().getDictionaryData().getData(), Provider().getDictionaryData().getSize());
            return { "-D", file.getFullPathName() };
        }
        else
        {
            return {};
        }
    }

    TemporaryFolder temporary;
    juce::Random random { 17 };
};

struct ProviderNames
{
    template <typename Provider>
    static std::string GetName (int)
    {
        if constexpr (std::is_same_v<Provider, quor::PresetDictionaryProvider>)          return "Preset";
        else if constexpr (std::is_same_v<Provider, quor::JavascriptDictionaryProvider>) return "Javascript";
        else if constexpr (std::is_same_v<Provider, quor::SampleMapDictionaryProvider>)  return "SampleMap";
        else if constexpr (std::is_same_v<Provider, quor::UserPresetDictionaryProvider>) return "UserPreset";
        else                                                                               return "NoDictionary";
    }
};

using Providers = testing::Types<NoDictionary, quor::PresetDictionaryProvider, quor::JavascriptDictionaryProvider,
                                 quor::SampleMapDictionaryProvider, quor::UserPresetDictionaryProvider>;
TYPED_TEST_SUITE (EveryCompressor, Providers, ProviderNames);

/** Compresses each of the four kinds into compressed and expands it again with one compressor. */
template <typename Compressor, typename CompressedForm>
void expectEveryKindRoundTrips (Compressor& compressor, CompressedForm& compressed, const TemporaryFolder& temporary,
                                juce::Random& random)
{
    const auto tree = randomTree (random);
    juce::ValueTree treeCopy;
    ASSERT_TRUE (compressor.compress (tree, compressed).wasOk());
    ASSERT_TRUE (compressor.expand (compressed, treeCopy).wasOk());
    EXPECT_TRUE (treeCopy.isEquivalentTo (tree));

    const auto text = randomLetters (random, 2048);
    juce::String textCopy;
    ASSERT_TRUE (compressor.compress (text, compressed).wasOk());
    ASSERT_TRUE (compressor.expand (compressed, textCopy).wasOk());
    EXPECT_EQ (textCopy, text);

    const auto file = temporary.file ("source.txt");
    auto fileCopy = temporary.file ("copies/expanded.txt");
    file.replaceWithText (randomLetters (random, 2048));
    ASSERT_TRUE (compressor.compress (file, compressed).wasOk());
    ASSERT_TRUE (compressor.expand (compressed, fileCopy).wasOk());
    EXPECT_EQ (fileCopy.loadFileAsString(), file.loadFileAsString());

    const auto block = randomBytes (random, 5000);
    juce::MemoryBlock blockCopy;
    ASSERT_TRUE (compressor.compress (block, compressed).wasOk());
    ASSERT_TRUE (compressor.expand (compressed, blockCopy).wasOk());
    EXPECT_EQ (blockCopy, block);
}

TYPED_TEST (EveryCompressor, RoundTripsEveryKindThroughMemoryAndFiles)
{
    typename TestFixture::Compressor compressor;

    juce::MemoryBlock inMemory;
    expectEveryKindRoundTrips (compressor, inMemory, this->temporary, this->random);

    auto inFile = this->temporary.file ("frames/compressed.zst");
    expectEveryKindRoundTrips (compressor, inFile, this->temporary, this->random);
}

TYPED_TEST (EveryCompressor, FrameHeaderRecordsContentSizeAndDictionaryIdWithoutChecksum)
{
    constexpr auto id = expectedDictionaryId<TypeParam>;

    if constexpr (TestFixture::Compressor::usesDictionary)
    {
        const auto dictionary = TypeParam().getDictionaryData();
        ASSERT_GE (dictionary.getSize(), 8u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (dictionary.getData()), 0xEC30A437u);
        EXPECT_EQ (ZDICT_getDictID (dictionary.getData(), dictionary.getSize()), id);
    }

    typename TestFixture::Compressor compressor;
    const auto text = randomLetters (this->random, 3000);
    juce::MemoryBlock frame;
    ASSERT_TRUE (compressor.compress (text, frame).wasOk());

    ASSERT_GT (frame.getSize(), 4u);
    EXPECT_EQ (ZSTD_getFrameContentSize (frame.getData(), frame.getSize()), text.getNumBytesAsUTF8() + 1);
    EXPECT_EQ (ZSTD_getDictID_fromFrame (frame.getData(), frame.getSize()), id);

    constexpr auto checksumFlag = 0x04; // in the frame header descriptor, after the magic number
    EXPECT_EQ (static_cast<juce::uint8> (frame[4]) & checksumFlag, 0);
}

TYPED_TEST (EveryCompressor, CommandLineToolExpandsItsFramesAndItExpandsTheTools)
{
    const auto tool = findOnPath ("zstd");

    if (! tool.has_value())
        GTEST_SKIP() << "zstd is not on the PATH";

    typename TestFixture::Compressor compressor;
    const auto dictionary = this->dictionaryArguments();
    const auto content = randomTree (this->random);
    juce::String output;

    auto systemFrame = this->temporary.file ("system.zst");
    const auto toolContent = this->temporary.file ("system.bin");
    ASSERT_TRUE (compressor.compress (content, systemFrame).wasOk());

    juce::StringArray expand { tool->getFullPathName(), "-d", "-q", "-f" };
    expand.addArray (dictionary);
    expand.addArray ({ systemFrame.getFullPathName(), "-o", toolContent.getFullPathName() });
    ASSERT_EQ (run (expand, output), 0) << output;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (zstd::helpers::toBytes (content, bytes).wasOk());
    juce::MemoryBlock toolBytes;
    toolContent.loadFileAsData (toolBytes);
    EXPECT_EQ (toolBytes, bytes);

    auto toolFrame = this->temporary.file ("tool.zst");
    juce::StringArray compress { tool->getFullPathName(), "-19", "-q", "-f" };
    compress.addArray (dictionary);
    compress.addArray ({ toolContent.getFullPathName(), "-o", toolFrame.getFullPathName() });
    ASSERT_EQ (run (compress, output), 0) << output;

    juce::ValueTree expanded;
    ASSERT_TRUE (compressor.expand (toolFrame, expanded).wasOk());
    EXPECT_TRUE (expanded.isEquivalentTo (content));
}

// --------------------------------------------------------------------------------------------
// Failures and edge cases

using Plain = zstd::ZCompressor<NoDictionary>;
using PresetCompressor = zstd::ZCompressor<quor::PresetDictionaryProvider>;
using ScriptCompressor = zstd::ZCompressor<quor::JavascriptDictionaryProvider>;

TEST (ZCompressor, ReportsEachFailureWithItsText)
{
    TemporaryFolder temporary;
    juce::Random random (3);
    Plain plain;

    juce::MemoryBlock emptyText, invalidTree, presetFrame, garbage = randomBytes (random, 64);
    ASSERT_TRUE (plain.compress (juce::String(), emptyText).wasOk());
    ASSERT_TRUE (plain.compress (juce::ValueTree(), invalidTree).wasOk());
    ASSERT_TRUE (PresetCompressor().compress (randomTree (random), presetFrame).wasOk());
    garbage[0] = 0;

    // A folder reads as a file that yields fewer bytes than its size.
    temporary.file ("content").replaceWithText ("content");

    struct Case
    {
        const char* what;
        std::function<juce::Result()> run;
        juce::String expected;
    };

    const std::vector<Case> cases {
        { "empty text", [&] { juce::String t ("kept"); auto r = plain.expand (emptyText, t); return t.isEmpty() ? r : juce::Result::ok(); }, "Creation from memory failed" },
        { "invalid tree", [&] { auto t = randomTree (random); auto r = plain.expand (invalidTree, t); return t.isValid() ? juce::Result::ok() : r; }, "Creation from memory failed" },
        { "empty block", [&] { juce::MemoryBlock b; return plain.expand (juce::MemoryBlock(), b); }, "Can't resolve content size" },
        { "missing file", [&] { juce::MemoryBlock b; return plain.expand (temporary.file ("missing.zst"), b); }, "Can't resolve content size" },
        { "no content size", [&] { juce::MemoryBlock b; return plain.expand (frameWithoutContentSize (randomBytes (random, 100)), b); }, "Can't resolve content size" },
        { "not a frame", [&] { juce::MemoryBlock b; return plain.expand (garbage, b); }, "Can't resolve content size" },
        { "huge content size", [&] { juce::MemoryBlock b; return plain.expand (forgedFrame (1ull << 40), b); }, "Content size too large" },
        { "folder as file", [&] { juce::MemoryBlock b; return plain.compress (temporary.folder, b); }, "Writing to memory failed" },
        { "without the dictionary", [&] { juce::ValueTree t; return plain.expand (presetFrame, t); }, "Dictionary mismatch" },
        { "another dictionary", [&] { juce::ValueTree t; return ScriptCompressor().expand (presetFrame, t); }, "Dictionary mismatch" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.run().getErrorMessage(), c.expected) << c.what;

    // A forged size under the limit with no content behind it fails in zstd, and the compressor
    // goes on working.
    juce::MemoryBlock target;
    EXPECT_TRUE (plain.expand (forgedFrame (16u * 1024u * 1024u), target).failed());
    EXPECT_TRUE (target.isEmpty());

    juce::String text;
    ASSERT_TRUE (plain.compress (juce::String ("still working"), target).wasOk());
    ASSERT_TRUE (plain.expand (target, text).wasOk());
    EXPECT_EQ (text, "still working");
}

TEST (ZCompressor, IncompressibleBytesRoundTrip)
{
    juce::Random random (5);
    Plain plain;
    PresetCompressor preset;

    for (const size_t size : { 1u, 100u, 257u, 1000u, 300000u })
    {
        const auto bytes = randomBytes (random, size);
        juce::MemoryBlock frame, copy;

        ASSERT_TRUE (plain.compress (bytes, frame).wasOk()) << size;
        ASSERT_TRUE (plain.expand (frame, copy).wasOk()) << size;
        EXPECT_EQ (copy, bytes) << size;

        ASSERT_TRUE (preset.compress (bytes, frame).wasOk()) << size;
        ASSERT_TRUE (preset.expand (frame, copy).wasOk()) << size;
        EXPECT_EQ (copy, bytes) << size;
    }
}

TEST (ZCompressor, ExpandsExactlyTheSmallFrameAfterALargeOne)
{
    juce::Random random (7);
    Plain plain;
    juce::MemoryBlock large, small, copy;

    ASSERT_TRUE (plain.compress (randomBytes (random, 100000), large).wasOk());
    ASSERT_TRUE (plain.compress (juce::MemoryBlock ("tiny", 4), small).wasOk());

    ASSERT_TRUE (plain.expand (large, copy).wasOk());
    ASSERT_TRUE (plain.expand (small, copy).wasOk());
    EXPECT_EQ (copy, juce::MemoryBlock ("tiny", 4));
}

TEST (ZCompressor, CorruptTreeInsideAValidFrameFailsWithoutReadingIt)
{
    // Type "a", no properties, then a claim of 2^31 - 1 children.
    const unsigned char claim[] = { 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f, 'b', 0, 0, 0 };
    Plain plain;
    juce::MemoryBlock frame;
    ASSERT_TRUE (plain.compress (juce::MemoryBlock (claim, sizeof (claim)), frame).wasOk());

    juce::ValueTree tree ("kept");
    EXPECT_EQ (plain.expand (frame, tree).getErrorMessage(), "Creation from memory failed");
    EXPECT_FALSE (tree.isValid());
}

TEST (ZCompressor, EmptyContentExpandedIntoAFileRemovesIt)
{
    TemporaryFolder temporary;
    Plain plain;
    juce::MemoryBlock frame;
    ASSERT_TRUE (plain.compress (juce::MemoryBlock(), frame).wasOk());

    auto file = temporary.file ("existing.txt");
    file.replaceWithText ("content");
    ASSERT_TRUE (plain.expand (frame, file).wasOk());
    EXPECT_FALSE (file.exists());
}

TEST (ZCompressor, ConvertKeepsContentBetweenKinds)
{
    TemporaryFolder temporary;
    juce::Random random (11);
    const auto tree = randomTree (random);
    const auto text = randomLetters (random, 2048);

    juce::ValueTree treeCopy;
    juce::String textCopy, fileText;
    auto file = temporary.file ("converted");
    auto otherFile = temporary.file ("other");

    ASSERT_TRUE (Plain::convert (tree, file).wasOk());
    ASSERT_TRUE (Plain::convert (file, treeCopy).wasOk());
    EXPECT_TRUE (treeCopy.isEquivalentTo (tree));

    ASSERT_TRUE (Plain::convert (text, file).wasOk());
    ASSERT_TRUE (Plain::convert (file, textCopy).wasOk());
    EXPECT_EQ (textCopy, text);

    ASSERT_TRUE (Plain::convert (file, otherFile).wasOk());
    EXPECT_EQ (otherFile, file);

    ASSERT_TRUE (Plain::convert (text, fileText).wasOk());
    EXPECT_EQ (fileText, text);

    ASSERT_TRUE (Plain::convert (tree, treeCopy).wasOk());
    EXPECT_EQ (treeCopy, tree);
}

TEST (ZCompressor, CompressorsOfOneDictionaryRunOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> numFailures { 0 };

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([t, &numFailures]
        {
            juce::Random random (t);
            PresetCompressor compressor;

            for (int i = 0; i < 10; ++i)
            {
                const auto tree = randomTree (random, 0, 3);
                juce::MemoryBlock frame;
                juce::ValueTree copy;

                if (! compressor.compress (tree, frame).wasOk() || ! compressor.expand (frame, copy).wasOk()
                    || ! copy.isEquivalentTo (tree))
                    ++numFailures;
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (numFailures.load(), 0);
}

} // namespace
