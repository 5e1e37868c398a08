#pragma once

#include "core/runtime/LambdaBroadcaster.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace quor
{

/** One script file that a script processor includes, with its text and the runtime errors the
    last run reported for it. Shared by counting between the processors that include the file
    and the controller's list of external files.

    Created and changed on the message thread or the scripting thread while it compiles.
*/
class ExternalScriptFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ExternalScriptFile>;

    /** One line of an error report: "location(line): level: message". */
    struct RuntimeError
    {
        enum class ErrorLevel : int { Error = 0, Warning = 1, Invalid = 2 };

        RuntimeError() = default;

        /** Parses one report line; a line without a message gives an `Invalid` entry. */
        explicit RuntimeError (const juce::String& line);

        ErrorLevel errorLevel = ErrorLevel::Invalid;
        juce::String location;
        int lineNumber = -1;
        juce::String message;
    };

    /** Reads the file's modification time (0 when it does not exist) and loads its text. */
    explicit ExternalScriptFile (const juce::File& file);
    ~ExternalScriptFile() override;

    const juce::File& getFile() const noexcept              { return file; }
    juce::CodeDocument& getFileDocument() noexcept          { return content; }
    juce::int64 getLastModificationTime() const noexcept    { return lastModified; }

    /** Replaces the runtime errors with the valid entries of the report's lines and sends them. */
    void setRuntimeErrors (const juce::String& report);

    const juce::Array<RuntimeError>& getRuntimeErrors() const noexcept   { return runtimeErrors; }

    LambdaBroadcaster<juce::Array<RuntimeError>*>& getRuntimeErrorBroadcaster() noexcept { return runtimeErrorBroadcaster; }

private:
    juce::int64 lastModified = 0;
    LambdaBroadcaster<juce::Array<RuntimeError>*> runtimeErrorBroadcaster;
    juce::Array<RuntimeError> runtimeErrors;
    juce::File file;
    juce::CodeDocument content;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalScriptFile)
    JUCE_DECLARE_NON_COPYABLE (ExternalScriptFile)
};

} // namespace quor
