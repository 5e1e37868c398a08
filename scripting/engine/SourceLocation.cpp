#include "scripting/engine/SourceLocation.h"

#include "scripting/engine/QuorJavascriptEngine.h"

namespace quor
{

SourceLocation::SourceLocation (const juce::String& code, const juce::String& externalFileName)
    : program (code),
      externalFile (externalFileName),
      position (program.getCharPointer())
{
}

void SourceLocation::reportError (const juce::String& message) const
{
    QuorJavascriptEngine::RootObject::Error e;

    const auto start = program.getCharPointer();

    e.charIndex = static_cast<int> (position.getAddress() - start.getAddress());
    e.errorMessage = message;
    e.externalLocation = externalFile;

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
