#include "core/module_model/LookupTableProcessor.h"

namespace quor
{

LookupTableProcessor::LookupTableProcessor (MainController* mc, int numTables)
    : ProcessorWithSingleStaticExternalData (mc, bral::ExternalData::DataType::Table, numTables)
{
}

LookupTableProcessor::~LookupTableProcessor() = default;

void LookupTableProcessor::setValueConverterFor (ValueTextConverter converter, bral::ExternalDataHolder* module)
{
    if (module == this)
    {
        defaultTextConverter = std::move (converter);
    }
    else
    {
        for (int i = registeredConverters.size(); --i >= 0;)
        {
            const auto* registeredModule = registeredConverters.getUnchecked (i)->module.get();

            if (registeredModule == nullptr || registeredModule == module)
                registeredConverters.remove (i);
        }

        registeredConverters.add (new RegisteredConverter { std::move (converter), module });
    }

    // The module's own converter must reach its tables too, or a replaced one would never show.
    applyValueConverter();
}

void LookupTableProcessor::removeDeadValueConverters()
{
    for (int i = registeredConverters.size(); --i >= 0;)
        if (registeredConverters.getUnchecked (i)->module == nullptr)
            registeredConverters.remove (i);

    applyValueConverter();
}

void LookupTableProcessor::applyValueConverter()
{
    const auto& converter = registeredConverters.size() == 1 ? registeredConverters.getFirst()->converter
                                                             : defaultTextConverter;

    for (int i = 0; i < getNumDataObjects (bral::ExternalData::DataType::Table); ++i)
        if (auto* t = getTable (i))
            t->setYTextConverter (converter);
}

} // namespace quor
