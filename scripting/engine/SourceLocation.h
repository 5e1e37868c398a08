#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** A position in a script text: the whole program and the file it came from (one shared,
    immutable block per parse) and a pointer to the token or syntax node's start. Copied into
    every token and syntax node; copying never allocates and costs one reference-count increment.

    The shared text lives as long as the last location that refers to it, so a node may outlive
    the parse that built it. Used by the one thread that parses or evaluates the text; the count
    is atomic, so trees built from one text may be destroyed on different threads.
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

    /** The whole script text; empty for a default-constructed location. */
    const juce::String& getProgram() const noexcept;

    /** The file the text came from; empty for inline code and default-constructed locations. */
    const juce::String& getExternalFile() const noexcept;

    juce::String::CharPointerType position { juce::String().getCharPointer() };

private:
    struct Text : juce::ReferenceCountedObject
    {
        Text (const juce::String& code, const juce::String& file) : program (code), externalFile (file) {}

        const juce::String program;
        const juce::String externalFile;
    };

    juce::ReferenceCountedObjectPtr<Text> text;
};

} // namespace quor
