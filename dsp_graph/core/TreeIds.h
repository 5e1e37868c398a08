#pragma once

#include <juce_core/juce_core.h>

namespace dravix
{

/** The identifiers of the network tree: element types, stored properties, property and
    parameter names of particular node types, and the keys of the node-property registry.

    Defined with internal linkage, so every translation unit builds its own copies at load time
    and no unit depends on another's initialisation. Read-only; any thread.
*/
namespace TreeIds
{

static const juce::Identifier Network ("Network");
static const juce::Identifier Node ("Node");
static const juce::Identifier Nodes ("Nodes");
static const juce::Identifier NodeColour ("NodeColour");
static const juce::Identifier Comment ("Comment");
static const juce::Identifier Parameter ("Parameter");
static const juce::Identifier Parameters ("Parameters");
static const juce::Identifier Connections ("Connections");
static const juce::Identifier Connection ("Connection");
static const juce::Identifier Properties ("Properties");
static const juce::Identifier Property ("Property");
static const juce::Identifier StepSize ("StepSize");
static const juce::Identifier MidPoint ("MidPoint");
static const juce::Identifier Inverted ("Inverted");
static const juce::Identifier Bookmark ("Bookmark");
static const juce::Identifier Bookmarks ("Bookmarks");
static const juce::Identifier MinValue ("MinValue");
static const juce::Identifier MaxValue ("MaxValue");
static const juce::Identifier UpperLimit ("UpperLimit");
static const juce::Identifier SkewFactor ("SkewFactor");
static const juce::Identifier ShowParameters ("ShowParameters");
static const juce::Identifier ShowClones ("ShowClones");
static const juce::Identifier DisplayedClones ("DisplayedClones");
static const juce::Identifier Bypassed ("Bypassed");
static const juce::Identifier Debug ("Debug");
static const juce::Identifier NumParameters ("NumParameters");
static const juce::Identifier Value ("Value");
static const juce::Identifier ID ("ID");
static const juce::Identifier Index ("Index");
static const juce::Identifier NodeId ("NodeId");
static const juce::Identifier NumClones ("NumClones");
static const juce::Identifier ParameterId ("ParameterId");
static const juce::Identifier Type ("Type");
static const juce::Identifier Folded ("Folded");
static const juce::Identifier FactoryPath ("FactoryPath");
static const juce::Identifier Frozen ("Frozen");
static const juce::Identifier EmbeddedData ("EmbeddedData");
static const juce::Identifier SwitchTargets ("SwitchTargets");
static const juce::Identifier SwitchTarget ("SwitchTarget");
static const juce::Identifier ModulationTargets ("ModulationTargets");
static const juce::Identifier ModulationTarget ("ModulationTarget");
static const juce::Identifier Automated ("Automated");
static const juce::Identifier SmoothingTime ("SmoothingTime");
static const juce::Identifier ModulationChain ("ModulationChain");
static const juce::Identifier SplitSignal ("SplitSignal");
static const juce::Identifier ValueTarget ("ValueTarget");
static const juce::Identifier Expression ("Expression");
static const juce::Identifier Callback ("Callback");
static const juce::Identifier undefined ("undefined");
static const juce::Identifier FillMode ("FillMode");
static const juce::Identifier AddToSignal ("AddToSignal");
static const juce::Identifier UseFreqDomain ("UseFreqDomain");
static const juce::Identifier IsVertical ("IsVertical");
static const juce::Identifier ResetValue ("ResetValue");
static const juce::Identifier UseResetValue ("UseResetValue");
static const juce::Identifier RoutingMatrix ("RoutingMatrix");
static const juce::Identifier SampleIndex ("SampleIndex");
static const juce::Identifier File ("File");
static const juce::Identifier PublicComponent ("PublicComponent");
static const juce::Identifier Code ("Code");
static const juce::Identifier ComplexData ("ComplexData");
static const juce::Identifier Table ("Table");
static const juce::Identifier SliderPack ("SliderPack");
static const juce::Identifier AudioFile ("AudioFile");
static const juce::Identifier CodeLibrary ("CodeLibrary");
static const juce::Identifier ClassId ("ClassId");
static const juce::Identifier AllowSubBlocks ("AllowSubBlocks");
static const juce::Identifier Mode ("Mode");
static const juce::Identifier Model ("Model");
static const juce::Identifier BlockSize ("BlockSize");
static const juce::Identifier IsPolyphonic ("IsPolyphonic");
static const juce::Identifier UseRingBuffer ("UseRingBuffer");
static const juce::Identifier IsProcessingQuorEvent ("IsProcessingQuorEvent");
static const juce::Identifier IsControlNode ("IsControlNode");
static const juce::Identifier HasModeTemplateArgument ("HasModeTemplateArgument");
static const juce::Identifier ModeNamespaces ("ModeNamespaces");
static const juce::Identifier IsOptionalBralNode ("IsOptionalBralNode");
static const juce::Identifier TemplateArgumentIsPolyphonic ("TemplateArgumentIsPolyphonic");
static const juce::Identifier IsCloneCableNode ("IsCloneCableNode");
static const juce::Identifier IsRoutingNode ("IsRoutingNode");
static const juce::Identifier IsFixRuntimeTarget ("IsFixRuntimeTarget");
static const juce::Identifier IsDynamicRuntimeTarget ("IsDynamicRuntimeTarget");
static const juce::Identifier IsPublicMod ("IsPublicMod");
static const juce::Identifier UseUnnormalisedModulation ("UseUnnormalisedModulation");
static const juce::Identifier AllowPolyphonic ("AllowPolyphonic");
static const juce::Identifier AllowCompilation ("AllowCompilation");
static const juce::Identifier UncompileableNode ("UncompileableNode");
static const juce::Identifier CompileChannelAmount ("CompileChannelAmount");
static const juce::Identifier HasTail ("HasTail");
static const juce::Identifier SourceId ("SourceId");
static const juce::Identifier SuspendOnSilence ("SuspendOnSilence");

/** The value a reader takes for a property the tree lacks: the shared default of the network
    tree, or an empty value for identifiers without one.
*/
inline juce::var getDefaultValue (const juce::Identifier& id)
{
    if (id == Comment)              return juce::String();
    if (id == NodeColour)           return 0;
    if (id == Folded)               return false;
    if (id == Expression)           return juce::String();
    if (id == SkewFactor)           return 1.0;
    if (id == StepSize)             return 0.0;
    if (id == Inverted)             return false;
    if (id == EmbeddedData)         return -1;
    if (id == Automated)            return false;
    if (id == HasTail)              return true;
    if (id == SuspendOnSilence)     return false;
    if (id == AllowCompilation)     return false;
    if (id == AllowPolyphonic)      return false;
    if (id == CompileChannelAmount) return 2;

    return {};
}

} // namespace TreeIds
} // namespace dravix
