#include "core/controller/ExternalScriptFile.h"

namespace quor
{

ExternalScriptFile::RuntimeError::RuntimeError (const juce::String& line)
{
    location = line.contains ("(") ? line.upToFirstOccurrenceOf ("(", false, false) : line;
    lineNumber = line.contains ("(") ? line.fromFirstOccurrenceOf ("(", false, false).getIntValue() : -1;

    auto words = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (")", false, false), ":", "");
    words.trim();
    words.removeEmptyStrings();

    errorLevel = words[0] == "warning" ? ErrorLevel::Warning : ErrorLevel::Error;
    message = words[1];

    if (message.isEmpty())
        errorLevel = ErrorLevel::Invalid;
}

ExternalScriptFile::ExternalScriptFile (const juce::File& f)
    : lastModified (f.existsAsFile() ? f.getLastModificationTime().toMilliseconds() : 0),
      file (f)
{
    if (file.existsAsFile())
        content.replaceAllContent (file.loadFileAsString());
}

ExternalScriptFile::~ExternalScriptFile()
{
    masterReference.clear();
}

void ExternalScriptFile::setRuntimeErrors (const juce::String& report)
{
    runtimeErrors.clearQuick();

    for (const auto& line : juce::StringArray::fromLines (report))
    {
        const RuntimeError e (line);

        if (e.errorLevel != RuntimeError::ErrorLevel::Invalid)
            runtimeErrors.add (e);
    }

    runtimeErrorBroadcaster.sendMessage (juce::sendNotificationSync, &runtimeErrors);
}

} // namespace quor
