#include "dsp_graph/core/Error.h"

namespace dravix
{

void Error::throwError (int code, int expected, int actual)
{
    throw Error (code, expected, actual);
}

juce::String Error::getErrorMessage (const Error& e)
{
    const juce::String start ("**");
    const juce::String a (e.actual), ex (e.expected);
    const auto tail = "**:  \n`" + a + "` (expected: `" + ex + "`)";

    switch (e.error)
    {
        case NoSuitableParent:             return "Can't find suitable parent node";
        case ChannelCountMismatch:         return start + "Channel amount mismatch" + tail;
        case BlockSizeMismatch:            return start + "Blocksize mismatch" + tail;
        case FrameContextForbidden:        return start + "Can't be used in frame processing context";
        case IllegalBlockSize:             return start + "Illegal block size: " + a;
        case SampleRateMismatch:           return start + "Samplerate mismatch" + tail;
        case InitialisationError:          return "Initialisation error";
        case ChildNodesExceedChannels:     return start + "Number of child nodes (" + a + ") exceed channels (" + ex + ").";
        case ModulationSourcesExceedLimit: return start + "Number of modulation sources (" + a + ") exceed limit (" + ex + ").";
        case CompilationError:             return start + "Compilation error** at Line " + ex + ", Column " + a;
        case NodeBeingDebugged:            return "Node is being debugged";
        case BufferUsedMultipleTimes:      return "Buffer used multiple times";
        case CableModeHint:
            if (e.actual == 1) return "The OpType is not SetValue\n(use control.pma instead)";
            if (e.actual == 2) return "The Converter is not identity\n(use the control.xfader instead)";
            return {};
        case PolyphonicNetworkForbidden:   return "Can't use this node in a polyphonic network";
        case MonophonicNetworkForbidden:   return "Can't use this node in a monophonic network";
        case SoftBypassRequired:           return "Use a `container.soft_bypass` node";
        case CompilationForbidden:         return "Can't compile networks with this node. Uncheck the `AllowCompilation` flag to remove the error.";
        case FaustDisabled:                return "Faust is disabled. Enable faust and recompile QUOR.";
        case FaustChannelMismatch:
            return start + "Faust node channel mismatch. Expected channels: `" + ex
                 + "`  \nActual input channels: `" + juce::String (e.actual / 1000)
                 + "`  \nActual output channels: `" + juce::String (e.actual % 1000) + "`";
        case CloneMismatch:                return "Clone container must have equal child nodes";
        case UnscaledRangeMismatch:        return start + "Unscaled mod range mismatch.  \n> Copy range to source";
        case UncompiledThirdPartyNode:     return start + "Uncompiled Third Party Node. Export the DLL and restart QUOR to load this node.";
        case NoGlobalRoutingManager:       return "No global routing manager present.";
        default:                           return start + tail;
    }
}

} // namespace dravix
