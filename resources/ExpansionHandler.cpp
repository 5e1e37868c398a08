#include "resources/ExpansionHandler.h"

#include "core/controller/MainController.h"
#include "core/controller/SampleManager.h"
#include "resources/FrontendHandler.h"

namespace quor
{

juce::File ExpansionHandler::getExpansionFolder()
{
    if (expansionFolder == juce::File() || ! expansionFolder.isDirectory())
    {
        expansionFolder = mc->getSampleManager().getProjectHandler().getRootFolder().getChildFile ("Expansions");

        if (! expansionFolder.isDirectory())
            expansionFolder.createDirectory();
    }

    return expansionFolder;
}

Expansion* ExpansionHandler::getExpansionForReference (const juce::String& referenceText) const
{
    if (! expansionsEnabled || ! referenceText.startsWith ("{EXP::"))
        return nullptr;

    // The name runs to the last "}" before the first line break, as "^\{EXP::(.*)\}" matches.
    const auto line = referenceText.substring (6).upToFirstOccurrenceOf ("\n", false, false)
                                                 .upToFirstOccurrenceOf ("\r", false, false)
                                                 .upToFirstOccurrenceOf (juce::String::charToString (0x2028), false, false)
                                                 .upToFirstOccurrenceOf (juce::String::charToString (0x2029), false, false);
    const auto end = line.lastIndexOfChar ('}');

    if (end < 0)
        return nullptr;

    const auto name = line.substring (0, end);

    if (name.isEmpty())
        return nullptr;

    for (auto* e : expansionList)
        if (auto* d = e->getData(); d != nullptr && d->name.get() == name)
            return e;

    return nullptr;
}

} // namespace quor
