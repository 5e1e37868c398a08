#include "core/module_model/ProcessorHelpers.h"

#include "core/controller/KillStateHandler.h"
#include "core/module_model/Chain.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

namespace quor
{

namespace
{
    constexpr int zlibBestCompression = 9;

    Processor* getRootChain (Processor* p)
    {
        auto* root = p->getMainController()->getMainSynthChain();
        return root != nullptr ? static_cast<Processor*> (root) : nullptr;
    }

    [[maybe_unused]] bool isOnAudioThread (Processor* p)
    {
        return p->getMainController()->getKillStateHandler().getCurrentThread() == ThreadRegistry::TargetThread::AudioThread;
    }

    /** The name before its trailing number: cut before the first occurrence of that number's
        text, which is "0" for a name that ends in no digit.
    */
    juce::String stripTrailingNumber (const juce::String& name)
    {
        return name.upToFirstOccurrenceOf (juce::String (name.getTrailingIntValue()), false, false);
    }

    bool hasModuleWithId (Processor* p, const juce::String& id, const Processor* except)
    {
        if (p == nullptr)
            return false;

        if (p != except && p->getId() == id)
            return true;

        for (int i = 0; i < p->getNumChildProcessors(); ++i)
            if (hasModuleWithId (p->getChildProcessor (i), id, except))
                return true;

        return false;
    }
}

juce::String ProcessorHelpers::getBase64String (const Processor* p, bool scriptContentOnly)
{
    // No module type has script interface content yet.
    if (scriptContentOnly || p == nullptr)
        return {};

    juce::MemoryOutputStream treeData;
    p->exportAsValueTree().writeToStream (treeData);

    juce::MemoryOutputStream compressed;

    {
        juce::GZIPCompressorOutputStream zipper (compressed, zlibBestCompression);
        zipper.write (treeData.getData(), treeData.getDataSize());
        zipper.flush();
    }

    return compressed.getMemoryBlock().toBase64Encoding();
}

juce::Result ProcessorHelpers::restoreFromBase64String (Processor* p, const juce::String& base64State, bool scriptContentOnly)
{
    if (p == nullptr)
        return juce::Result::fail ("No module to restore");

    if (scriptContentOnly)
        return juce::Result::ok();

    juce::MemoryBlock compressed;
    juce::ValueTree v;

    if (compressed.fromBase64Encoding (base64State))
        v = juce::ValueTree::readFromGZIPData (compressed.getData(), compressed.getSize());

    if (! v.isValid())
        return juce::Result::fail ("The module state of " + p->getId() + " could not be decoded");

    const auto ownId = p->getId();
    const auto storedId = v.getProperty ("ID").toString();

    if (storedId.isNotEmpty())
        p->setId (storedId);

    p->restoreFromValueTree (v);
    p->setId (ownId);

    return juce::Result::ok();
}

Processor* ProcessorHelpers::getFirstProcessorWithName (Processor* root, const juce::String& name)
{
    if (root == nullptr)
        return nullptr;

    if (root->getId() == name)
        return root;

    Processor::Iterator<Processor> iter (root);

    while (auto* p = iter.getNextProcessor())
        if (p->getId() == name)
            return p;

    return nullptr;
}

Processor* ProcessorHelpers::findParentProcessor (Processor* p, bool parentSynth)
{
    if (p == nullptr)
        return nullptr;

    auto* root = getRootChain (p);

    if (p == root)
        return nullptr;

    if (auto* parent = p->getParentProcessor())
    {
        if (! parentSynth)
            return parent;

        for (auto* a = parent; a != nullptr; a = a->getParentProcessor())
            if (dynamic_cast<ModulatorSynth*> (a) != nullptr)
                return a;
    }

    Processor::Iterator<Processor> iter (root);

    if (! parentSynth)
    {
        while (auto* candidate = iter.getNextProcessor())
            for (int i = 0; i < candidate->getNumChildProcessors(); ++i)
                if (candidate->getChildProcessor (i) == p)
                    return candidate;

        return nullptr;
    }

    if (dynamic_cast<ModulatorSynth*> (p) != nullptr)
    {
        while (auto* candidate = iter.getNextProcessor())
        {
            if (auto* chain = dynamic_cast<Chain*> (candidate))
            {
                auto* handler = chain->getHandler();

                for (int i = 0; i < handler->getNumProcessors(); ++i)
                    if (handler->getProcessor (i) == p)
                        return candidate;
            }
        }

        return nullptr;
    }

    Processor* lastSynth = nullptr;

    while (auto* candidate = iter.getNextProcessor())
    {
        if (candidate == p)
            return lastSynth;

        if (dynamic_cast<ModulatorSynth*> (candidate) != nullptr)
            lastSynth = candidate;
    }

    return nullptr;
}

juce::String ProcessorHelpers::getUniqueModuleId (Processor* p, juce::String& name)
{
    jassert (p != nullptr && ! isOnAudioThread (p));

    auto* root = getRootChain (p);

    if (p == root)
        return p->getId();

    const auto baseName = stripTrailingNumber (name.isEmpty() ? p->getId() : name);

    int count = 0;
    countModulesWithBaseId (count, root, p, baseName);

    auto id = baseName + juce::String (count);

    while (hasModuleWithId (root, id, p))
        id = baseName + juce::String (++count);

    return id;
}

bool ProcessorHelpers::countModulesWithBaseId (int& count, Processor* p, Processor* stop, const juce::String& baseName)
{
    if (p == nullptr)
        return true;

    if (stripTrailingNumber (p->getId()) == baseName)
        ++count;

    if (p == stop)
        return false;

    const auto numChildren = p->getNumChildProcessors();

    for (int i = 0; i < numChildren; ++i)
        if (! countModulesWithBaseId (count, p->getChildProcessor (i), stop, baseName))
            return false;

    return true;
}

int ProcessorHelpers::getAttributeIndexForParameterId (const Processor* p, const juce::Identifier& id)
{
    if (id == juce::Identifier ("Intensity"))   return -2;
    if (id == juce::Identifier ("Bypass"))      return -3;
    if (id == juce::Identifier ("Enabled"))     return -4;

    if (p == nullptr || p->getNumAttributes() <= 0)
        return -1;

    for (int i = 0; i < p->getNumAttributes(); ++i)
        if (p->getIdentifierForParameterIndex (i) == id)
            return i;

    return -1;
}

} // namespace quor
