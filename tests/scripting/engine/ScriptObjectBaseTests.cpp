#include "scripting/engine/ConstScriptingObject.h"
#include "scripting/engine/SettableDebugInfo.h"

#include <gtest/gtest.h>

namespace
{
    /** An object that answers only what it must. */
    struct NamedOnly : public quor::DebugableObjectBase
    {
        juce::Identifier getObjectName() const override   { return "Thing"; }
    };

    /** An object that only renames its instance: everything shown must follow that name. */
    struct RenamedInstance : public NamedOnly
    {
        juce::Identifier getInstanceName() const override { return "myThing"; }
    };

    struct Reference : public quor::ConstScriptingObject
    {
        Reference (bool shouldExist, bool wasDeleted) : ConstScriptingObject (nullptr, 0), exists (shouldExist), deleted (wasDeleted) {}

        juce::Identifier getObjectName() const override   { return "Reference"; }
        bool objectExists() const override                { return exists; }
        bool objectDeleted() const override               { return deleted; }

        void setName (const juce::Identifier& n)          { instanceName = n; }

        const bool exists, deleted;
    };
}

TEST (DebugableObjectBase, DefaultsBuildOnTheObjectName)
{
    NamedOnly named;
    RenamedInstance renamed;

    const struct
    {
        const quor::DebugableObjectBase& object;
        const char* shownName;
    } cases[] = { { named, "Thing" }, { renamed, "myThing" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shownName);
        EXPECT_EQ (c.object.getInstanceName().toString(), c.shownName);
        EXPECT_EQ (c.object.getDebugName(), c.shownName);
        EXPECT_EQ (c.object.getDebugDataType(), c.shownName);
        EXPECT_EQ (c.object.getDebugValue(), "");
        EXPECT_EQ (c.object.getNumChildElements(), -1);
        EXPECT_EQ (c.object.getTypeNumber(), 0);
        EXPECT_TRUE (c.object.isWatchable());
        EXPECT_TRUE (c.object.isAutocompleteable());
        EXPECT_TRUE (c.object.getConstantValue (0).isVoid());
        EXPECT_EQ (c.object.getLocation().fileName, "");
        EXPECT_EQ (c.object.getLocation().charNumber, 0);
        EXPECT_TRUE (c.object.getDescription().getText().isEmpty());
    }

    EXPECT_EQ (named.getChildElement (0), nullptr);
}

TEST (DebugableObjectBase, WeakReferencesEmptyWithTheObject)
{
    auto object = std::make_unique<NamedOnly>();
    juce::WeakReference<quor::DebugableObjectBase, juce::ReferenceCountedObject> ref (object.get());

    EXPECT_EQ (ref.get(), object.get());
    object.reset();
    EXPECT_EQ (ref.get(), nullptr);
}

TEST (SettableDebugInfo, StartsEmptyWatchableAndAutocompleteable)
{
    const quor::SettableDebugInfo row;

    EXPECT_EQ (row.getType(), 0);

    for (const auto& text : { row.getTextForName(), row.getTextForDataType(), row.getTextForType(),
                              row.getTextForValue(), row.getCodeToInsert(), row.getTextForExtraColumn(),
                              row.getDescription().getText() })
        EXPECT_EQ (text, "");

    EXPECT_TRUE (row.isWatchable());
    EXPECT_TRUE (row.isAutocompleteable());
    EXPECT_EQ (row.getNumChildElements(), 0);
    EXPECT_EQ (row.getObject(), nullptr);
}

TEST (ConstScriptingObject, IsValidOnlyWhenItsObjectExistsAndWasNotDeleted)
{
    const struct
    {
        bool exists, deleted, valid;
    } cases[] = { { false, false, false }, { true, false, true }, { true, true, false }, { false, true, false } };

    for (const auto& c : cases)
    {
        const Reference r (c.exists, c.deleted);
        EXPECT_EQ (r.checkValidObject(), c.valid) << "exists " << c.exists << ", deleted " << c.deleted;
    }
}

TEST (ConstScriptingObject, ShowsItsInstanceNameOnceSetAndBelongsToNoModuleWithoutOne)
{
    Reference r (true, false);

    EXPECT_EQ (r.getInstanceName().toString(), "Reference");
    r.setName ("Gain1");
    EXPECT_EQ (r.getInstanceName().toString(), "Gain1");

    EXPECT_EQ (r.getScriptProcessor(), nullptr);
    EXPECT_EQ (r.getProcessor(), nullptr);
    EXPECT_FALSE (r.addLocationForFunctionCall ("setValue", { "Script.js", 12 }));
}
