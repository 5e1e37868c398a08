#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/*  The folders in the user's application data that the framework itself keeps, shared by every
    plug-in instance of the process:

    - the user's base folder: on macOS "Application Support" in the user's Library folder, on
      Windows the roaming application-data folder, elsewhere JUCE's user application-data folder
      (~/.config on Linux);
    - the framework folder: "QUOR" in the base folder;
    - the log folder: "Logs" in the framework folder, where the debug logger writes.

    Each function creates its folder when it does not exist as a directory. A folder that cannot
    be created is returned all the same; the file operation that follows fails and reports it.
    They may be called from any thread except the audio thread (they touch the file system).
*/

/** The user's base folder for application data. */
juce::File getUserApplicationSupportFolder();

/** The framework's own folder, "QUOR" in the user's base folder. */
juce::File getFrameworkDataFolder();

/** The folder of the debug logs, "Logs" in the framework folder. */
juce::File getLogFolder();

/** Replaces the user's base folder for the whole process; an empty file returns to the
    platform's folder. This keeps tests and tools out of the real home folder: set it before
    anything asks for a folder.
*/
void setUserApplicationSupportFolder (const juce::File& newBaseFolder);

} // namespace quor
