#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quor
{

class Processor;

/** The root of every filter of module types. Never instantiated on its own. */
class BaseConstrainer
{
public:
    virtual ~BaseConstrainer() = default;

    virtual bool allowType (const juce::Identifier& typeId) = 0;

    /** A short text that tells what the constrainer excludes. */
    virtual juce::String getDescription() const = 0;
};

//==============================================================================
/** The module types that a chain may hold (type id and display name), and the creator of those
    modules. A concrete factory fills its table once, in its constructor; an optional constrainer
    narrows the allowed list without changing the table's indexes.

    Owned by its chain; a factory holds its owner module only by weak reference and creates
    modules only while the owner lives. Used outside the audio thread.
*/
class FactoryType
{
public:
    /** A pure filter over type ids; one constrainer may serve several factories. */
    class Constrainer : public BaseConstrainer
    {
    };

    /** One row of a type table. `index` is -1 except while a popup menu is filled. */
    struct ProcessorEntry
    {
        ProcessorEntry() = default;
        ProcessorEntry (const juce::Identifier& t, const juce::String& n) : type (t), name (n) {}

        juce::Identifier type;
        juce::String name;
        int index = -1;
    };

    explicit FactoryType (Processor* ownerProcessor);
    virtual ~FactoryType();

    /** Adds the allowed types, sorted by name, with item ids `startIndex` plus their position in
        `getAllowedTypes`; returns the first free item id.
    */
    virtual int fillPopupMenu (juce::PopupMenu& m, int startIndex = 1);

    /** A new module of the type at `typeIndex` of the full table, or null. */
    virtual Processor* createProcessor (int typeIndex, const juce::String& id) = 0;

    /** The position of the type in the full table, -1 when absent; the constrainer plays no part. */
    virtual int getProcessorTypeIndex (const juce::Identifier& typeId) const;

    /** The number of allowed types. */
    virtual int getNumProcessors();

    /** False for a type the table does not hold or the constrainer rejects. */
    virtual bool allowType (const juce::Identifier& typeId);

    virtual juce::Array<ProcessorEntry> getAllowedTypes();

    /** Uses the constrainer; with `takeOwnership` the factory also deletes it (and any constrainer
        it owned before). A constrainer owned before and replaced without ownership stays alive
        until the factory is destroyed or owns another one.
    */
    virtual void setConstrainer (Constrainer* newConstrainer, bool takeOwnership = true);

    /** The full type table. */
    virtual const juce::Array<ProcessorEntry>& getTypeNames() const = 0;

    Constrainer* getConstrainer() const noexcept        { return constrainer; }
    Processor* getOwner() const;

private:
    juce::WeakReference<Processor> owner;
    std::unique_ptr<Constrainer> ownedConstrainer;
    Constrainer* constrainer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FactoryType)
};

} // namespace quor
