#include "ScriptTestHelpers.h"

namespace quor::test
{

namespace
{
    juce::StringArray kindsOf (const std::vector<std::unique_ptr<RootObject::Statement>>& list)
    {
        juce::StringArray kinds;

        for (const auto& s : list)
            kinds.add (kindOf (s.get()));

        return kinds;
    }

    juce::StringArray kindsOf (const std::vector<std::unique_ptr<RootObject::ScopedBlockStatement>>& list)
    {
        juce::StringArray kinds;

        for (const auto& s : list)
            kinds.add (kindOf (s.get()));

        return kinds;
    }

    /** "ordinary kinds | scoped kinds" of the script's top-level block, or "error: ...". */
    juce::String blockShape (ScriptFixture& f, const juce::String& text)
    {
        return ScriptFixture::capture ([&]
        {
            auto block = f.parseScript (text);
            return kindsOf (block->statements).joinIntoString (" ") + " | " + kindsOf (block->scopedStatements).joinIntoString (" ");
        });
    }

    /** A temporary script file, deleted with the object. */
    struct TempScript
    {
        explicit TempScript (const juce::String& text)  { file.getFile().replaceWithText (text); }
        juce::String path() const                        { return file.getFile().getFullPathName(); }

        juce::TemporaryFile file { ".js" };
    };
}

TEST (StatementParser, ParsesStatementForms)
{
    ScriptFixture f;

    struct Case { const char* text; const char* shape; };

    for (const auto& c : std::initializer_list<Case> {
             { "a; b",                       "UnqualifiedName UnqualifiedName | " },   // the last needs no ";"
             { "++a;",                       "SelfAssignment Statement | " },
             { "(a).b;",                     "DotOperator | " },
             { "-a; 1;",                     "Expression LiteralValue | " },
             { "{ a; } ;",                   "BlockStatement Statement | " },
             { "a = 1;",                     "Assignment | " },
             { "!x;",                        "error: Found '!' when expecting a statement" },
             { "(a) + 1;",                   "error: Found '+' when expecting ';'" },
             { "{ a }",                      "error: Found '}' when expecting ';'" },
             { "a b",                        "error: Found identifier when expecting ';'" },
             { "var x = 1;",                 "error: Found 'var' when expecting a statement" },
             { "if (a) b;",                  "error: Found 'if' when expecting a statement" },
             { "return;",                    "error: Found 'return' when expecting a statement" } })
        EXPECT_EQ (blockShape (f, c.text), juce::String (c.shape)) << c.text;
}

TEST (StatementParser, BoundsTheNestingOfBlocksAndFunctions)
{
    ScriptFixture f;
    f.projectScripts["Deep.js"] = juce::String::repeatedString ("{", 200) + juce::String::repeatedString ("}", 200);

    for (const auto& text : { juce::String::repeatedString ("{", 2000) + juce::String::repeatedString ("}", 2000),
                              juce::String::repeatedString ("a = function() {", 2000),
                              juce::String::repeatedString ("{", 200) + "include(\"Deep.js\");" + juce::String::repeatedString ("}", 200) })
        EXPECT_EQ (f.scriptError (text), "error: Expression nested too deeply") << text.substring (0, 40);
}

TEST (StatementParser, KeepsScopedStatementsAtTheBlockStart)
{
    ScriptFixture f;

    struct Case { const char* text; const char* shape; };

    for (const auto& c : std::initializer_list<Case> {
             { ".lock(Api.Version) .set(a, 1) a;",      "UnqualifiedName | ScopedLocker ScopedSetter" },
             { ".print(\"x\") a;",                       "UnqualifiedName | " },
             { ".trace(\"t\") .count(\"c\") .dump(a, b) .noop(1, 2) .profile(\"p\") .before(a, 1) .after(a, 1) a;", "UnqualifiedName | " },
             { ".if(a > 1): bypass(b) a;",               "UnqualifiedName | ScopedBypasser" },
             { ".defer(\"a.*.c\") a;",                   "UnqualifiedName | ScopedSuspender" },
             { ".lock(unknown) a;",                      "UnqualifiedName | ScopedLocker" },
             { "a; .lock(1)",                            "error: Scoped block statements must be added at the scope start." },
             { ".lock(1); .set(a, 1)",                   "error: Scoped block statements must be added at the scope start." },
             { "a; .print(\"x\")",                       "error: Scoped block statements must be added at the scope start." },
             { ".foo()",                                 "error: unknown scope statement type foo" },
             { ".defer(\".a\")",                         "error: unknown scope statement type defer" },
             { ".defer(\"*x\")",                         "error: unknown scope statement type defer" },
             { ".dump()",                                "error: expected expressions" },
             { ".lock(7)",                               "error: Illegal lock type: 7" },
             { ".lock(\"99999999999\")",                 "error: Illegal lock type: 99999999999" },
             { ".lock(-1)",                              "error: Illegal lock type: -1" },
             { ".lock(unknown.member())",                "error: This expression is not a function!" } })
        EXPECT_EQ (blockShape (f, c.text), juce::String (c.shape)) << c.text;
}

TEST (StatementParser, ScopedStatementsKeepTheirArguments)
{
    ScriptFixture f;
    auto block = f.parseScript (".if(a): bypass(b) .defer(\"src.*.sender\") .lock(Api.Version) a;");
    ASSERT_EQ (block->scopedStatements.size(), 3u);

    auto* bypasser = dynamic_cast<RootObject::ScopedBypasser*> (block->scopedStatements[0].get());
    auto* suspender = dynamic_cast<RootObject::ScopedSuspender*> (block->scopedStatements[1].get());
    auto* locker = dynamic_cast<RootObject::ScopedLocker*> (block->scopedStatements[2].get());

    ASSERT_TRUE (bypasser != nullptr && suspender != nullptr && locker != nullptr);
    EXPECT_EQ (kindOf (bypasser->condition.get()), "UnqualifiedName");
    EXPECT_EQ (suspender->path.components[0], "src");
    EXPECT_TRUE (suspender->path.components[1].isEmpty());
    EXPECT_EQ (suspender->path.components[2], "sender");
    EXPECT_TRUE (suspender->path.components[3].isEmpty());
    EXPECT_EQ (locker->lockType, 3);
}

TEST (StatementParser, StrayTopLevelBraceKeepsEarlierStatementsAndWarns)
{
    ScriptFixture f;
    auto block = f.parseScript ("a;\nb; } c;");

    EXPECT_EQ (block->statements.size(), 2u);
    ASSERT_EQ (f.warnings.size(), 1);
    EXPECT_TRUE (f.warnings[0].startsWith ("Line 2, column 4")) << f.warnings[0];
}

TEST (StatementParser, DefinesCallbacksWithTheirParameters)
{
    ScriptFixture f;
    f.data().globals->removeProperty ("m");

    f.parseScript ("function onNoteOn(m) { m; }\nfunction onControl(number, value) { .lock(1) }");

    auto& noteOn = f.callback ("onNoteOn");
    EXPECT_EQ (noteOn.parameters[0], juce::Identifier ("m"));
    EXPECT_TRUE (noteOn.parameterValues[0].isUndefined());
    EXPECT_TRUE (noteOn.isCallbackDefined);
    ASSERT_EQ (noteOn.body->statements.size(), 1u);
    EXPECT_EQ (kindOf (noteOn.body->statements[0].get()), "CallbackParameterReference");

    // A body of scoped statements only does not define the callback, nor does an empty one.
    auto& control = f.callback ("onControl");
    EXPECT_EQ (control.parameters[1], juce::Identifier ("value"));
    EXPECT_FALSE (control.isCallbackDefined);

    f.parseScript ("function onNoteOn(m) {}");
    EXPECT_FALSE (noteOn.isCallbackDefined);

    EXPECT_EQ (f.scriptError ("function onControl(a) {}"), "error: Found ')' when expecting ','");
    EXPECT_EQ (f.scriptError ("function () {}"), "error: Functions defined at statement-level must have a name");
}

TEST (StatementParser, BindsAStatementLevelFunctionWhenRun)
{
    ScriptFixture f;
    auto block = f.parseScript ("function helper(a, b) { a; }");

    ASSERT_EQ (kindOf (block->statements[0].get()), "Assignment");
    EXPECT_FALSE (f.variables->hasProperty ("helper"));

    block->perform (f.scope, nullptr);
    auto* function = dynamic_cast<RootObject::FunctionObject*> (f.variables->getProperty ("helper").getObject());
    ASSERT_NE (function, nullptr);
    EXPECT_EQ (function->signatureText, "helper(a, b)");
}

TEST (Includes, ParsesAnAbsoluteFileOnce)
{
    ScriptFixture f;
    const TempScript script ("a; b;");
    const auto include = "include(\"" + script.path() + "\");";

    auto block = f.parseScript (include + include);

    ASSERT_EQ (block->statements.size(), 2u);
    EXPECT_EQ (kindsOf (dynamic_cast<RootObject::BlockStatement*> (block->statements[0].get())->statements).joinIntoString (" "),
               "UnqualifiedName UnqualifiedName");
    EXPECT_EQ (kindOf (block->statements[1].get()), "Statement");
    ASSERT_EQ (f.data().includedFiles.size(), 1);
    EXPECT_EQ (f.data().includedFiles[0]->file, script.file.getFile());
}

TEST (Includes, ParsesProjectScriptsAndStopsSelfInclusion)
{
    ScriptFixture f;
    f.projectScripts["Helper.js"] = "a;";
    f.projectScripts["Self.js"] = "include(\"Self.js\"); b;";
    f.projectScripts["Next.js"] = "include(\"Next.js\");";

    auto block = f.parseScript ("include(\"Helper.js\"); include('Self.js'); include(\"Helper.js\"); include(\"Missing.js\");");

    EXPECT_EQ (kindsOf (block->statements).joinIntoString (" "), "BlockStatement BlockStatement Statement Statement");
    ASSERT_EQ (f.data().includedFiles.size(), 2);
    EXPECT_EQ (f.data().includedFiles[1]->scriptReference, "Self.js");
    EXPECT_EQ (f.data().includedFiles[1]->file, juce::File());
}

TEST (Includes, LimitsTheNestingOfDistinctFiles)
{
    ScriptFixture f;

    for (int i = 0; i < 40; ++i)
        f.projectScripts["s" + juce::String (i) + ".js"] = "include(\"s" + juce::String (i + 1) + ".js\");";

    EXPECT_EQ (f.scriptError ("include(\"s0.js\");"), "error: Includes nested too deeply");
}

TEST (Includes, ReportsErrorsWithTheIncludedFilesNameAndRecord)
{
    ScriptFixture f;
    f.projectScripts["Broken.js"] = "a b";

    try
    {
        f.parseScript ("include(\"Broken.js\");");
        FAIL() << "no error";
    }
    catch (const RootObject::Error& e)
    {
        EXPECT_EQ (e.externalLocation, "Broken.js");
        EXPECT_EQ (e.errorMessage, "Found identifier when expecting ';'");
        ASSERT_EQ (f.data().includedFiles.size(), 1);
        EXPECT_EQ (f.data().includedFiles[0]->errorMessage, e.errorMessage);
    }

    EXPECT_EQ (f.scriptError ("include(\"/no/such/file.js\");"), "error: Can't find include file /no/such/file.js");
}

TEST (Includes, RefuseAbsolutePathsThatAreNotRegularFiles)
{
    ScriptFixture f;
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());

    juce::StringArray paths { folder.getFile().getFullPathName() };

    if (juce::File ("/dev/zero").exists())
        paths.add ("/dev/zero");

    for (const auto& path : paths)
        EXPECT_EQ (f.scriptError ("include(\"" + path + "\");"), "error: Include file " + path + " is not a regular file") << path;

    EXPECT_TRUE (f.data().includedFiles.isEmpty());
    folder.getFile().deleteRecursively();
}

TEST (Includes, AreRefusedInsideANamespace)
{
    ScriptFixture f;
    f.projectScripts["Helper.js"] = "a;";

    RootObject::ExpressionTreeBuilder builder ("include(\"Helper.js\");", {});
    builder.setupRootObject (f.data());
    builder.currentNamespace = f.ns.get();

    EXPECT_EQ (ScriptFixture::capture ([&] { builder.parseBlock(); return juce::String ("ok"); }),
               "error: Including files inside namespaces is not supported");
}

} // namespace quor::test
