#include "resources/PoolHelpers.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "resources/ExpansionHandler.h"
#include "resources/FrontendHandler.h"

namespace quor::PoolHelpers
{

namespace
{
    constexpr const char* projectFolderWildcard = "{PROJECT_FOLDER}";
    constexpr const char* sampleFolderWildcard = "{SAMPLE_FOLDER}";
    constexpr const char* audioFilesWildcard = "{AUDIO_FILES}";

    /** The base folder joined with a relative path, or the empty file when the result would
        leave the base folder (through "..", an absolute path or an empty base).
    */
    juce::File childInside (const juce::File& base, const juce::String& relativePath)
    {
        if (base == juce::File())
            return {};

        const auto f = base.getChildFile (relativePath);
        return f.isAChildOf (base) ? f : juce::File();
    }

    juce::String withForwardSlashes (const juce::String& s)
    {
        return s.replaceCharacter ('\\', '/');
    }

    juce::File getProjectSampleFolder (MainController& mc)
    {
        return mc.getSampleManager().getProjectHandler().getSubDirectory (FileHandlerBase::Samples);
    }

    /** The name of the expansion whose root folder is the given one: a loaded expansion's
        "Name", else the "Name" attribute of the folder's "expansion_info.xml".
    */
    juce::String getExpansionName (const ExpansionHandler& handler, const juce::File& root)
    {
        for (int i = 0; i < handler.getNumExpansions(); ++i)
        {
            if (auto* e = handler.getExpansion (i); e != nullptr && e->getRootFolder() == root)
                return e->getData() != nullptr ? e->getData()->name.get() : juce::String();
        }

        if (auto xml = juce::parseXML (root.getChildFile ("expansion_info.xml")))
            return xml->getStringAttribute ("Name");

        return {};
    }
}

Reference::Reference (MainController* mc, const juce::String& input, FileHandlerBase::SubDirectories t)
    : type (t)
{
    jassert (mc != nullptr);

    if (input.isEmpty())
    {
        setInvalid();
        return;
    }

    if (type == FileHandlerBase::AudioFiles && input.startsWith (audioFilesWildcard))
    {
        mode = AbsoluteFile;
        text = input;
        file = childInside (FrontendHandler::getAudioFilesDirectory(), input.fromFirstOccurrenceOf (audioFilesWildcard, false, false));
    }
    else if (FileHandlerBase::isAbsolutePathOnAnyPlatform (input))
    {
        resolveAbsolutePath (*mc, input);
    }
    else if (auto* e = mc->getExpansionHandler().getExpansionForReference (input))
    {
        mode = ExpansionFile;
        text = input;
        file = childInside (e->getSubDirectory (type), input.fromFirstOccurrenceOf ("}", false, false));
    }
    else if (input.startsWith (sampleFolderWildcard) && type == FileHandlerBase::AudioFiles)
    {
        mode = ProjectFile;
        text = input;
        file = childInside (getProjectSampleFolder (*mc), withForwardSlashes (input).replace (sampleFolderWildcard, {}));
    }
    else if (input.startsWith (projectFolderWildcard) || type == FileHandlerBase::SampleMaps)
    {
        text = input;

        if (type == FileHandlerBase::Samples)
        {
            mode = ProjectFile;
            file = childInside (getProjectSampleFolder (*mc), withForwardSlashes (input).replace (projectFolderWildcard, {}));
        }
        else
        {
            mode = EmbeddedResource;
        }
    }
    else
    {
        setInvalid();
        return;
    }

    // A wildcard text whose relative part would leave its folder names nothing.
    if (mode != EmbeddedResource && file == juce::File() && ! FileHandlerBase::isAbsolutePathOnAnyPlatform (input))
    {
        setInvalid();
        return;
    }

    hash = hashText (text);
}

Reference::Reference (PoolBase* owningPool, const juce::String& itemId, FileHandlerBase::SubDirectories t)
    : text (itemId),
      mode (EmbeddedResource),
      hash (hashText (itemId)),
      pool (owningPool),
      type (t)
{
}

void Reference::resolveAbsolutePath (MainController& mc, const juce::String& input)
{
    text = input;
    mode = AbsoluteFile;

    // A path of another platform (a drive path here) names no file on this machine.
    if (! juce::File::isAbsolutePath (input))
        return;

    const juce::File f (input);
    auto& expansions = mc.getExpansionHandler();
    const auto expansionFolder = expansions.getExpansionFolder();

    if (expansions.isEnabled() && f.isAChildOf (expansionFolder))
    {
        mode = ExpansionFile;
        file = f;

        auto rel = withForwardSlashes (f.getRelativePathFrom (expansionFolder));
        const auto root = expansionFolder.getChildFile (rel.upToFirstOccurrenceOf ("/", false, false));
        const auto name = getExpansionName (expansions, root);

        rel = rel.fromFirstOccurrenceOf (FileHandlerBase::getIdentifier (type), false, false);

        if (type == FileHandlerBase::SampleMaps)
            rel = rel.upToLastOccurrenceOf (".xml", false, false);

        text = "{EXP::" + name + "}" + rel;
        return;
    }

    const auto samples = getProjectSampleFolder (mc);

    if (type == FileHandlerBase::AudioFiles && samples != juce::File() && f.isAChildOf (samples))
    {
        mode = ProjectFile;
        file = f;
        text = sampleFolderWildcard + withForwardSlashes (f.getRelativePathFrom (samples));
        return;
    }

    file = f;
}

void Reference::setInvalid()
{
    text = {};
    file = juce::File();
    mode = Invalid;
    hash = 0;
}

bool Reference::isValid() const
{
    if (mode == AbsoluteFile)
        return file.existsAsFile();

    return mode != Invalid;
}

std::int64_t Reference::hashText (const juce::String& s) noexcept
{
    std::uint64_t h = 0;

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        h = h * 101 + static_cast<std::uint64_t> (p.getAndAdvance());

    return static_cast<std::int64_t> (h);
}

} // namespace quor::PoolHelpers
