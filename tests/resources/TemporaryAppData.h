#pragma once

#include "core/controller/ApplicationDataFolders.h"
#include "resources/FileHandlerBase.h"

#include <gtest/gtest.h>

namespace quor::test
{

/** A unique temporary folder that stands in for the user's application data while it lives,
    with a prompt that fails the test when the code asks the user anything unexpected. Nested
    instances give the folder of the enclosing one back when they end.
*/
struct TemporaryAppData
{
    TemporaryAppData()
    {
        base.createDirectory();
        setUserApplicationSupportFolder (base);

        FileHandlerBase::UserPrompt unexpected;
        unexpected.askOkCancel = [] (const juce::String& title, const juce::String&, int)
        {
            ADD_FAILURE() << "unexpected question: " << title;
            return false;
        };
        unexpected.chooseDirectory = [] (const juce::String& title)
        {
            ADD_FAILURE() << "unexpected folder chooser: " << title;
            return juce::File();
        };
        FileHandlerBase::setUserPrompt (unexpected);
    }

    ~TemporaryAppData()
    {
        FileHandlerBase::setUserPrompt ({});
        setUserApplicationSupportFolder (previous);
        base.deleteRecursively();
    }

    /** A new folder below the temporary folder. */
    juce::File makeFolder (const juce::String& relativePath) const
    {
        const auto f = base.getChildFile (relativePath);
        f.createDirectory();
        return f;
    }

    const juce::File previous = getUserApplicationSupportFolder();
    const juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("quor_resources_" + juce::Uuid().toString());
};

} // namespace quor::test
