#pragma once

#include "core/globals/GlobalTypefaces.h"
#include "core/globals/MonolithInfoIds.h"
#include "core/runtime/FloatSanitizers.h"

/*  The second layer of shared global constants: the first layer, the default typefaces, the
    float-sanitizer self-check and the identifier groups of dispatching, markdown, the code editor,
    ring buffers and DSP networks. See MonolithInfoIds.h for what a shared identifier constant is.
*/

namespace quor::GlobalTypefaces
{
/*  Each unit has its own four pointers, but they all point at the one process-wide set, whose
    fonts are loaded on first use (see getSharedTypeface). Fonts made from them default to a
    height of 14.
*/
static const juce::Typeface::Ptr boldTypeface (getSharedTypeface (Face::bold));
static const juce::Typeface::Ptr regularTypeface (getSharedTypeface (Face::regular));
static const juce::Typeface::Ptr monoTypeface (getSharedTypeface (Face::mono));
static const juce::Typeface::Ptr monoBoldTypeface (getSharedTypeface (Face::monoBold));
} // namespace quor::GlobalTypefaces

namespace quor
{
/** Every unit refers to the one registered self-check, which keeps it linked and listed once. */
[[maybe_unused]] static const FloatSanitizers::Test& floatSanitizerTest = FloatSanitizers::Test::getInstance();
} // namespace quor

/** Names of the dispatch layer's source managers and slot senders, which it keys by hash. */
#define QUOR_DISPATCH_IDS(X) \
    X (modules) X (automation) X (samplemap) X (content) X (broadcaster) X (complex_data) \
    X (attribute) X (bypassed) X (other) X (value) X (property) X (repaint) X (intensity) \
    X (othermod) X (namecolour)

/** Keys of the JSON form of markdown style data. */
#define QUOR_MARKDOWN_STYLE_IDS(X) \
    X (Font) X (BoldFont) X (FontSize) X (bgColour) X (codeBgColour) X (linkBgColour) \
    X (textColour) X (codeColour) X (linkColour) X (headlineColour) X (tableBgColour) \
    X (tableHeaderBgColour) X (tableLineColour) X (UseSpecialBoldFont)

/** Properties of the documentation database's entries and caches. */
#define QUOR_MARKDOWN_DATABASE_IDS(X) \
    X (URL) X (LinkType) X (Content) X (Data) X (FilePath)

/** Keys of a code editor's persistent settings. */
#define QUOR_EDITOR_SETTING_IDS(X) \
    X (MapWidth) X (EnableMap) X (LineBreaks) X (EnableHover) X (AutoAutocomplete) \
    X (ShowStickyLines) X (FixWeirdTab)

/** Ids of the code editor's keyboard shortcuts, under which their key mappings are stored. */
#define QUOR_EDITOR_SHORTCUT_IDS(X) \
    X (show_fold_map) X (show_autocomplete) X (goto_definition) X (goto_file) X (show_search) \
    X (show_full_search) X (breakpoint_resume) X (show_search_replace) \
    X (add_autocomplete_template) X (clear_autocomplete_templates) X (select_token) \
    X (comment_line) X (goto_undo) X (goto_redo)

/** Keys of a ring buffer's property object. */
#define QUOR_RING_BUFFER_IDS(X) \
    X (BufferLength) X (NumChannels)

/** Value-tree types and property keys of DSP networks, their nodes, parameters, connections,
    modulation and switch targets, complex-data slots and bookmarks, and the node-class properties
    that node factories register.
*/
#define QUOR_NETWORK_PROPERTY_IDS(X) \
    X (Network) X (Node) X (Nodes) X (NodeColour) X (Comment) X (Parameter) X (Parameters) \
    X (Connections) X (Connection) X (Properties) X (Property) X (StepSize) X (MidPoint) \
    X (Inverted) X (Bookmark) X (Bookmarks) X (MinValue) X (MaxValue) X (UpperLimit) \
    X (SkewFactor) X (ShowParameters) X (ShowClones) X (DisplayedClones) X (Bypassed) \
    X (Debug) X (NumParameters) X (Value) X (ID) X (Index) X (NodeId) X (NumClones) \
    X (ParameterId) X (Type) X (Folded) X (FactoryPath) X (Frozen) X (EmbeddedData) \
    X (SwitchTargets) X (SwitchTarget) X (ModulationTargets) X (ModulationTarget) \
    X (Automated) X (SmoothingTime) X (ModulationChain) X (SplitSignal) X (ValueTarget) \
    X (Expression) X (Callback) X (undefined) X (FillMode) X (AddToSignal) \
    X (UseFreqDomain) X (IsVertical) X (ResetValue) X (UseResetValue) X (RoutingMatrix) \
    X (SampleIndex) X (File) X (PublicComponent) X (Code) X (ComplexData) X (Table) \
    X (SliderPack) X (AudioFile) X (CodeLibrary) X (ClassId) X (AllowSubBlocks) X (Mode) \
    X (Model) X (BlockSize) X (IsPolyphonic) X (UseRingBuffer) X (IsProcessingQuorEvent) \
    X (IsControlNode) X (HasModeTemplateArgument) X (ModeNamespaces) X (IsOptionalBralNode) \
    X (TemplateArgumentIsPolyphonic) X (IsCloneCableNode) X (IsRoutingNode) \
    X (IsFixRuntimeTarget) X (IsDynamicRuntimeTarget) X (IsPublicMod) \
    X (UseUnnormalisedModulation) X (AllowPolyphonic) X (AllowCompilation) \
    X (UncompileableNode) X (CompileChannelAmount) X (HasTail) X (SourceId) \
    X (SuspendOnSilence)

namespace quor::dispatch::DispatchIds           { QUOR_DISPATCH_IDS (QUOR_DECLARE_ID) }
namespace quor::MarkdownStyleIds                { QUOR_MARKDOWN_STYLE_IDS (QUOR_DECLARE_ID) }
namespace quor::MarkdownDatabaseIds             { QUOR_MARKDOWN_DATABASE_IDS (QUOR_DECLARE_ID) }
namespace mcl::EditorSettingIds                 { QUOR_EDITOR_SETTING_IDS (QUOR_DECLARE_ID) }
namespace mcl::EditorShortcutIds                { QUOR_EDITOR_SHORTCUT_IDS (QUOR_DECLARE_ID) }
namespace quor::RingBufferIds                   { QUOR_RING_BUFFER_IDS (QUOR_DECLARE_ID) }
namespace dravix::NetworkPropertyIds            { QUOR_NETWORK_PROPERTY_IDS (QUOR_DECLARE_ID) }
