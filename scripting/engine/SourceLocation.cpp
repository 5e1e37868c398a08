#include "scripting/engine/SourceLocation.h"

#include "scripting/engine/QuorJavascriptEngine.h"

namespace quor
{

SourceLocation::SourceLocation (const juce::String& code, const juce::String& externalFileName)
    : text (new Text (code, externalFileName))
{
    position = text->program.getCharPointer();
}

const juce::String& SourceLocation::getProgram() const noexcept
{
    static const juce::String empty;
    return text != nullptr ? text->program : empty;
}

const juce::String& SourceLocation::getExternalFile() const noexcept
{
    static const juce::String empty;
    return text != nullptr ? text->externalFile : empty;
}

void SourceLocation::reportError (const juce::String& message) const
{
    QuorJavascriptEngine::RootObject::Error e;

    const auto start = getProgram().getCharPointer();

    e.charIndex = static_cast<int> (position.getAddress() - start.getAddress());
    e.errorMessage = message;
    e.externalLocation = getExternalFile();

    for (auto i = start; i.getAddress() < position.getAddress() && ! i.isEmpty(); ++i)
    {
        ++e.columnNumber;

        if (*i == '\n')
        {
            e.columnNumber = 1;
            ++e.lineNumber;
        }
    }

    throw e;
}

} // namespace quor
