#include "core/controller/DeviceType.h"
#include "core/controller/GlobalScriptCompileBroadcaster.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    using quor::GlobalScriptCompileBroadcaster;

    struct NamedListener : public quor::GlobalScriptCompileListener
    {
        NamedListener (juce::String n, juce::StringArray& l) : name (std::move (n)), log (l) {}
        void scriptWasCompiled (quor::JavascriptProcessor*) override   { log.add (name); }

        juce::String name;
        juce::StringArray& log;
    };

    struct CountingListener : public quor::GlobalScriptCompileListener
    {
        void scriptWasCompiled (quor::JavascriptProcessor*) override   { calls.fetch_add (1); }
        std::atomic<int> calls { 0 };
    };
}

TEST (GlobalScriptCompileBroadcaster, CallsEachRegistrationOnceFirstListFirstAndSkipsDeadListeners)
{
    GlobalScriptCompileBroadcaster b;
    juce::StringArray log;

    NamedListener both ("both", log), twice ("twice", log);
    auto dead = std::make_unique<NamedListener> ("dead", log);

    b.addScriptListener (&twice);
    b.addScriptListener (dead.get());
    b.addScriptListener (&twice);
    b.addScriptListener (&both);
    b.addScriptListener (&both, true);
    dead.reset();

    b.sendScriptCompileMessage (nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "both", "twice", "both" }));

    log.clear();
    b.setShouldSendCompileMessages (false);
    b.sendScriptCompileMessage (nullptr);
    EXPECT_TRUE (log.isEmpty());

    b.setShouldSendCompileMessages (true);
    b.removeScriptListener (&both);
    b.sendScriptCompileMessage (nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "twice" }));
}

TEST (GlobalScriptCompileBroadcaster, FindsEmbeddedScriptsWithSlashesAndTheDeviceName)
{
    GlobalScriptCompileBroadcaster b;
    juce::ValueTree scripts ("ExternalScripts");
    scripts.appendChild (juce::ValueTree ("Script", { { "FileName", "Scripts\\Main.js" }, { "Content", "main" } }), nullptr);
    scripts.appendChild (juce::ValueTree ("Script", { { "FileName", "Desktop/Style.js" }, { "Content", "desktop" } }), nullptr);
    b.setExternalScriptData (scripts);

    ASSERT_EQ (quor::DeviceType::getCurrentDeviceType(), quor::DeviceType::Desktop);

    struct Case { const char* request; const char* expected; };

    const Case cases[] = {
        { "Scripts/Main.js",   "main" },
        { "Scripts\\Main.js",  "" },         // stored backslashes read as slashes, requests are taken as written
        { "{DEVICE}/Style.js", "desktop" },
        { "scripts/main.js",   "" },
        { "Missing.js",        "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (b.getExternalScriptFromCollection (c.request), c.expected) << c.request;
}

TEST (GlobalScriptCompileBroadcaster, ListenersMayRegisterWhileAnotherThreadSends)
{
    GlobalScriptCompileBroadcaster b;
    CountingListener fixed;
    b.addScriptListener (&fixed, true);

    constexpr int numSends = 2000;
    std::vector<std::unique_ptr<CountingListener>> others;

    for (int i = 0; i < 16; ++i)
        others.push_back (std::make_unique<CountingListener>());

    std::thread compiler ([&]
    {
        for (int i = 0; i < numSends; ++i)
            b.sendScriptCompileMessage (nullptr);
    });

    while (fixed.calls.load() < numSends)
    {
        for (auto& l : others)
            b.addScriptListener (l.get());

        for (auto& l : others)
            b.removeScriptListener (l.get());
    }

    compiler.join();
    EXPECT_EQ (fixed.calls.load(), numSends);
}

TEST (ExternalScriptFile, ReadsRuntimeErrorLines)
{
    using Level = quor::ExternalScriptFile::RuntimeError::ErrorLevel;

    struct Case { const char* line; Level level; const char* location; int lineNumber; const char* message; };

    const Case cases[] = {
        { "Main.js(12): warning: unused variable", Level::Warning, "Main.js", 12, "unused variable" },
        { "Main.js(3): error: bad token",          Level::Error,   "Main.js", 3,  "bad token" },
        { "Main.js(3): error",                     Level::Invalid, "Main.js", 3,  "" },
        { "no location",                           Level::Invalid, "no location", -1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const quor::ExternalScriptFile::RuntimeError e (c.line);

        EXPECT_EQ (e.errorLevel, c.level);
        EXPECT_EQ (e.location, c.location);
        EXPECT_EQ (e.lineNumber, c.lineNumber);
        EXPECT_EQ (e.message, c.message);
    }
}
