#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** A position in a script text: the whole program (shared by reference count), the file it came
    from and a pointer to the token or syntax node's start. Copied into every token and syntax
    node; copying never allocates.

    Used by the one thread that parses or evaluates the text.
*/
struct SourceLocation
{
    SourceLocation() = default;
    SourceLocation (const juce::String& code, const juce::String& externalFileName);

    /** Raises the engine's script error (`QuorJavascriptEngine::RootObject::Error`) with the
        message, the file name, the byte offset of the position and its line and column counted
        from 1. Every tokeniser and parser error goes through here, and raising it ends the parse.
    */
    [[noreturn]] void reportError (const juce::String& message) const;

    juce::String program;
    juce::String externalFile;
    juce::String::CharPointerType position { program.getCharPointer() };
};

} // namespace quor
