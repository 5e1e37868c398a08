#pragma once

#include "core/module_model/ProcessorWithExternalData.h"

namespace quor
{

/** The base of modules that shape their values through tables: it holds the tables and decides
    which value-text converter their y axes show.

    Another module (a modulator chain on behalf of its modulator) may register a converter; with
    exactly one registered converter the tables show that, otherwise the module's own. Message
    thread.
*/
class LookupTableProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    using ValueTextConverter = Table::ValueTextConverter;

    LookupTableProcessor (MainController* mc, int numTables);
    ~LookupTableProcessor() override;

    /** Given by this module itself, replaces its own converter; given by another module, registers
        it in place of that module's earlier one. Then applies the converter in force.
    */
    void setValueConverterFor (ValueTextConverter converter, bral::ExternalDataHolder* module);

    /** Forgets the converters of modules that are gone and applies the converter in force. */
    void removeDeadValueConverters();

    /** Makes the converter in force the y-axis converter of every table. */
    void applyValueConverter();

private:
    struct RegisteredConverter
    {
        ValueTextConverter converter;
        juce::WeakReference<bral::ExternalDataHolder> module;
    };

    ValueTextConverter defaultTextConverter = Table::getDefaultTextValue;
    juce::OwnedArray<RegisteredConverter> registeredConverters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LookupTableProcessor)
    JUCE_DECLARE_NON_COPYABLE (LookupTableProcessor)
};

} // namespace quor
