#pragma once

#include "resources/FileHandlerBase.h"

#include <cstdint>

namespace quor
{

class MainController;
class PoolBase;

namespace PoolHelpers
{

/** How a pool's `loadFromReference` treats a reference. Modes 0-3, 6, 8 and 9 look up loaded
    entries first; modes 1, 3, 5 and 9 keep an entry decoded from a file until the pool is
    cleared; modes 2 and 3 re-read an entry that is loaded; only mode 1 keeps a file entry out of
    the shared cache. `LoadWeakShared` loads exactly like `LoadWeak`.
*/
enum LoadMode
{
    LoadWeak = 0,
    LoadStrong,
    ReloadWeak,
    ReloadStrong,
    LoadNewWeak,
    LoadNewStrong,
    FindOnly,
    LoadUnlisted,
    LoadWeakShared,
    LoadStrongShared
};

/** Whether the mode looks up loaded entries before decoding. */
constexpr bool looksUpLoadedEntries (int mode) noexcept    { return mode >= 0 && mode <= 9 && ((0x34F >> mode) & 1) != 0; }

/** Whether the mode keeps an entry decoded from a file until the pool is cleared. */
constexpr bool keepsFileEntryStrongly (int mode) noexcept  { return mode >= 0 && mode <= 9 && ((0x22A >> mode) & 1) != 0; }

/** Whether the mode re-reads an entry that is already loaded. */
constexpr bool rereadsLoadedEntry (int mode) noexcept      { return mode == ReloadWeak || mode == ReloadStrong; }

/** The address of a pooled resource (audio file, image, sample map, MIDI file, text): the text
    that scripts, module states and sample maps store, resolved once into how the resource is
    found, its file where it has one, and a 64-bit hash of the final text by which pools find it.

    A small value type, copied freely. Building one from text reads the project's folders and the
    expansion handler's list and may create folders, so it runs on any thread but the audio
    thread, and not while the expansion list is being changed. The accessors may be used on any
    thread.

    @code
    PoolHelpers::Reference ref (mc, "{PROJECT_FOLDER}logo.png", FileHandlerBase::Images);
    jassert (ref.isEmbedded());
    @endcode
*/
class Reference
{
public:
    /** How the resource is found. */
    enum Mode
    {
        Invalid = 0,        // nowhere: empty or unresolvable text
        AbsoluteFile,       // the file, given by an absolute path or by "{AUDIO_FILES}"
        ExpansionFile,      // a file inside an expansion folder; the text starts with "{EXP::"
        ProjectFile,        // a file below the project's Samples folder
        EmbeddedResource    // an item of the pool's data stream; no file
    };

    /** An empty, invalid reference. */
    Reference() = default;

    /** Resolves the text for a pool of the type. Never fails: unresolvable text gives an
        invalid reference. A text that joins a folder with a relative path must stay inside that
        folder, otherwise the reference is invalid.
    */
    Reference (MainController* mc, const juce::String& input, FileHandlerBase::SubDirectories type);

    /** An embedded reference to an item of a pool's data stream: the id is taken as it is. */
    Reference (PoolBase* owningPool, const juce::String& itemId, FileHandlerBase::SubDirectories type);

    const juce::String& getText() const noexcept            { return text; }
    const juce::File& getResolvedFile() const noexcept      { return file; }
    Mode getMode() const noexcept                           { return mode; }
    std::int64_t getHash() const noexcept                   { return hash; }
    FileHandlerBase::SubDirectories getType() const noexcept { return type; }
    PoolBase* getPool() const noexcept                      { return pool; }

    /** For an absolute file: it exists as a file. Otherwise: the mode is not `Invalid`. */
    bool isValid() const;

    bool isEmbedded() const noexcept                        { return mode == EmbeddedResource; }

    /** Two references denote the same resource when their hashes are equal. */
    bool operator== (const Reference& other) const noexcept { return hash == other.hash; }
    bool operator!= (const Reference& other) const noexcept { return hash != other.hash; }

    /** The 64-bit hash of a text: h = h * 101 + c over its Unicode code points, from 0, wrapping. */
    static std::int64_t hashText (const juce::String& s) noexcept;

private:
    void setInvalid();
    void resolveAbsolutePath (MainController& mc, const juce::String& input);

    juce::String text;
    juce::File file;
    Mode mode = Invalid;
    std::int64_t hash = 0;
    PoolBase* pool = nullptr;
    FileHandlerBase::SubDirectories type = FileHandlerBase::numSubDirectories;
};

} // namespace PoolHelpers
} // namespace quor
