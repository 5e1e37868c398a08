#pragma once

#include "dsp_graph/core/RuntimeTarget.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace quor
{

/** A neural network that scripts and DSP nodes share by id.

    The model itself is made by a factory so that the network can change its model kind at run
    time; until a script loads one it holds an empty model. Networks are created and looked up on
    the message or scripting thread.
*/
class NeuralNetwork : public juce::ReferenceCountedObject,
                      public runtime_target::source_base
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NeuralNetwork>;

    /** The model behind a network. */
    struct ModelBase
    {
        virtual ~ModelBase() = default;
    };

    /** Makes the models of networks. */
    struct Factory
    {
        using Creator = std::function<std::unique_ptr<ModelBase>()>;

        /** The creator used unless a script chooses another: it makes an empty model. */
        Creator defaultCreator = [] { return std::make_unique<ModelBase>(); };
    };

    /** The networks of one plug-in instance, owned by its main controller. */
    class Holder
    {
    public:
        explicit Holder (std::unique_ptr<Factory> factory);

        /** The ids of all networks, in the order they were created. */
        juce::StringArray getIdList() const;

        /** The network with that id, created with the holder's factory when there is none yet. */
        NeuralNetwork::Ptr getOrCreate (const juce::Identifier& id);

    private:
        std::unique_ptr<Factory> factory;
        juce::ReferenceCountedArray<NeuralNetwork> networks;

        JUCE_DECLARE_NON_COPYABLE (Holder)
    };

    NeuralNetwork (const juce::Identifier& id, Factory& factory);

    const juce::Identifier& getId() const noexcept      { return id; }

    /** The hash of the id's text, by which nodes ask for this network. */
    int getRuntimeHash() const override                 { return id.toString().hashCode(); }
    runtime_target::RuntimeTarget getRuntimeType() const override { return runtime_target::RuntimeTarget::NeuralNetwork; }

    /** A record with this network as source and no functions. */
    runtime_target::connection createConnection() const override
    {
        runtime_target::connection c;
        c.source = const_cast<NeuralNetwork*> (this);
        return c;
    }
    ModelBase* getModel() const noexcept                { return model.get(); }

private:
    juce::Identifier id;
    std::unique_ptr<ModelBase> model;
};

} // namespace quor
