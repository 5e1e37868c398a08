#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The kind of device the framework runs on, one value for the whole process.

    The frontend processor sets it when it is constructed; the plug-in and standalone builds always
    run as `Desktop`. Code that adapts to small or sandboxed hosts (voice limits, buffer sizing,
    interface fonts) reads it. Any thread; reading never waits.
*/
struct DeviceType
{
    enum Type : int
    {
        Desktop = 0,
        iPad,
        iPadAUv3,
        iPhone,
        iPhoneAUv3,
        numDeviceTypes
    };

    static Type getCurrentDeviceType() noexcept;
    static void setCurrentDeviceType (Type newType) noexcept;

    /** True on the two audio-unit extension types, which run with tight memory limits. */
    static bool isAUv3() noexcept;

    /** "Desktop", "iPad", "iPadAUv3", "iPhone" or "iPhoneAUv3"; empty for any other value. */
    static juce::String getDeviceName (Type t);
};

} // namespace quor
