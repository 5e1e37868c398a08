#pragma once

#include <juce_core/juce_core.h>

namespace dravix
{

/** The plain record of a node error: what went wrong and the two values the node compared. */
struct ErrorC
{
    int error = 0;
    int expected = 0;
    int actual = 0;
};

/** A configuration problem of a node (specs it cannot run in, a wrong parameter list, a missing
    partner node). Thrown by value from node preparation and node creation, caught by the code
    that hosts the failing node, and recorded in the network's error list.

    A plain value; any thread. Building a text allocates, so only editing threads do it.
*/
struct Error : public ErrorC
{
    enum ErrorCode
    {
        None = 0,
        NoSuitableParent,
        RootIdMismatch,
        ChannelCountMismatch,
        BlockSizeMismatch,
        FrameContextForbidden,
        IllegalBlockSize,
        SampleRateMismatch,
        InitialisationError,
        ChildNodesExceedChannels,
        ModulationSourcesExceedLimit,
        CompilationError,
        NodeBeingDebugged,
        BufferUsedMultipleTimes,
        CableModeHint,
        PolyphonicNetworkForbidden,
        MonophonicNetworkForbidden,
        SoftBypassRequired,
        CompilationForbidden,
        FaustDisabled,
        FaustChannelMismatch,
        CloneMismatch,
        GlobalModulatorMissing,
        UnscaledRangeMismatch,
        UncompiledThirdPartyNode,
        NoGlobalRoutingManager,
        numErrorCodes
    };

    Error() = default;
    Error (int code, int expectedValue = 0, int actualValue = 0) noexcept
        : ErrorC { code, expectedValue, actualValue }
    {
    }

    [[noreturn]] static void throwError (int code, int expected = 0, int actual = 0);

    /** The text of the error's code, with its values written in. Codes without a text of their
        own, and unknown codes, give the general form naming the found and expected values.
    */
    static juce::String getErrorMessage (const Error& e);
};

} // namespace dravix
