#include "core/controller/DeviceType.h"

#include <atomic>

namespace quor
{

namespace
{
    std::atomic<int> currentDeviceType { DeviceType::Desktop };
}

DeviceType::Type DeviceType::getCurrentDeviceType() noexcept
{
    return (Type) currentDeviceType.load (std::memory_order_relaxed);
}

void DeviceType::setCurrentDeviceType (Type newType) noexcept
{
    currentDeviceType.store (juce::jlimit (0, numDeviceTypes - 1, (int) newType), std::memory_order_relaxed);
}

bool DeviceType::isAUv3() noexcept
{
    const auto t = getCurrentDeviceType();
    return t == iPadAUv3 || t == iPhoneAUv3;
}

juce::String DeviceType::getDeviceName (Type t)
{
    switch (t)
    {
        case Desktop:       return "Desktop";
        case iPad:          return "iPad";
        case iPadAUv3:      return "iPadAUv3";
        case iPhone:        return "iPhone";
        case iPhoneAUv3:    return "iPhoneAUv3";
        case numDeviceTypes:
        default:            return {};
    }
}

} // namespace quor
