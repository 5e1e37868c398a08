#include "resources/Expansion.h"

#include "core/controller/DebugLogger.h"
#include "core/controller/MainController.h"
#include "core/controller/ProjectInfo.h"
#include "core/controller/SampleManager.h"
#include "core/globals/AllGlobals.h"
#include "resources/FrontendHandler.h"
#include "resources/PoolCollection.h"
#include "resources/SharedPoolBase.h"
#include "sampler/lossless/QuorLosslessAudioFormat.h"

namespace quor
{

namespace
{
    void setDefaultIfMissing (juce::ValueTree& tree, const juce::Identifier& id, const juce::String& value)
    {
        if (! tree.hasProperty (id))
            tree.setProperty (id, value, nullptr);
    }
}

//==============================================================================
Expansion::Data::Data (const juce::File& expansionFolder, juce::ValueTree metadata)
    : tree (std::move (metadata))
{
    const auto defaultName = expansionFolder.getFileNameWithoutExtension();
    const juce::String defaultProjectName (ProjectInfo::productName);
    const juce::String defaultVersion ("1.0.0");
    const juce::String defaultProjectVersion (ProjectInfo::productVersion);

    name.referTo (tree, ExpansionIds::Name, nullptr, defaultName);
    projectName.referTo (tree, ExpansionIds::ProjectName, nullptr, defaultProjectName);
    version.referTo (tree, ExpansionIds::Version, nullptr, defaultVersion);
    projectVersion.referTo (tree, ExpansionIds::ProjectVersion, nullptr, defaultProjectVersion);
    tags.referTo (tree, QuorSettings::ExpansionSettingIds::Tags, nullptr, juce::String());

    setDefaultIfMissing (tree, ExpansionIds::Name, defaultName);
    setDefaultIfMissing (tree, ExpansionIds::Version, defaultVersion);
    setDefaultIfMissing (tree, ExpansionIds::ProjectName, defaultProjectName);
    setDefaultIfMissing (tree, ExpansionIds::ProjectVersion, defaultProjectVersion);
    setDefaultIfMissing (tree, QuorSettings::ExpansionSettingIds::Tags, {});
}

// The cached values stop listening to the tree as they are destroyed, before the tree goes.
Expansion::Data::~Data() = default;

//==============================================================================
Expansion::Expansion (MainController* mc, const juce::File& rootFolder)
    : FileHandlerBase (mc),
      root (rootFolder)
{
    formatManager.registerBasicFormats();
    formatManager.registerFormat (new qlac::QuorLosslessAudioFormat(), false);
}

Expansion::~Expansion()
{
    if (root.isDirectory() && root.getChildFile (infoFileName).existsAsFile())
        writeInfoFile();

    masterReference.clear();
    formatManager.clearFormats();
    data.reset();
}

juce::ValueTree Expansion::getEmbeddedNetwork (const juce::String& id)
{
    return getMainController()->getSampleManager().getProjectHandler().getEmbeddedNetwork (id);
}

juce::Array<FileHandlerBase::SubDirectories> Expansion::getSubDirectoryIds() const
{
    return { AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets };
}

juce::String Expansion::getExpansionTypeName (int type)
{
    return type == FileBased ? "FileBased" : juce::String();
}

juce::String Expansion::getWildcard() const
{
    const auto currentName = data != nullptr ? data->tree[ExpansionIds::Name].toString() : juce::String();
    return "{EXP::" + currentName + "}";
}

PoolHelpers::Reference Expansion::createReference (const juce::String& relativePath, SubDirectories type)
{
    const auto file = getSubDirectory (type).getChildFile (relativePath);
    return PoolHelpers::Reference (getMainController(), file.getFullPathName(), type);
}

//==============================================================================
juce::Result Expansion::initialise()
{
    const auto infoFile = root.getChildFile (infoFileName);
    juce::ValueTree metadata;
    infoFileUnreadable = false;

    if (infoFile.existsAsFile())
    {
        juce::XmlDocument document (infoFile);

        auto xml = document.getDocumentElement();

        // The parser recovers from some errors; a file it had to mend is not trusted either.
        if (xml != nullptr && document.getLastParseError().isEmpty())
        {
            metadata = juce::ValueTree::fromXml (*xml);
        }
        else
        {
            // Overwriting it with defaults would lose the user's file and rename the expansion.
            infoFileUnreadable = true;

            auto error = document.getLastParseError();

            if (error.isEmpty())
                error = "no XML element";

            getMainController()->getDebugLogger().logMessage ("The expansion info file " + infoFile.getFullPathName()
                                                              + " can't be read (" + error
                                                              + "); it is left unchanged and the expansion uses default metadata");
        }
    }

    if (! metadata.isValid())
        metadata = juce::ValueTree (ExpansionIds::ExpansionInfo);

    data = std::make_unique<Data> (root, metadata);

    writeInfoFile();

    addFolder (Samples);

    if (getExpansionType() == FileBased)
    {
        for (auto type : { AdditionalSourceCode, AudioFiles, Images, SampleMaps, MidiFiles, UserPresets })
            addFolder (type);
    }

    refreshSubDirectories();

    if (auto* pools = getPoolCollection())
    {
        if (auto* sampleMaps = pools->getSampleMapPool())
            sampleMaps->loadAllFilesFromProjectFolder();

        if (auto* midiFiles = pools->getMidiFilePool())
            midiFiles->loadAllFilesFromProjectFolder();
    }

    return juce::Result::ok();
}

void Expansion::writeInfoFile() const
{
    if (root.getChildFile ("info.qxi").existsAsFile() || root.getChildFile ("info.qxp").existsAsFile())
        return;

    if (! root.isDirectory() || infoFileUnreadable)
        return;

    const auto infoFile = root.getChildFile (infoFileName);

    // Without metadata read yet there is nothing of ours to write; emptying the file here would
    // destroy the user's metadata.
    if (data == nullptr)
        return;

    if (! data->tree.isValid())
    {
        infoFile.replaceWithText ({});
        return;
    }

    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;

    if (auto xml = data->tree.createXml())
        infoFile.replaceWithText (xml->toString (format), false, false, "\n");
}

} // namespace quor
