#include "core/module_model/ExternalDataHolder.h"

namespace bral
{

ExternalDataHolder::~ExternalDataHolder() = default;

void ExternalDataHolder::linkTo (DataType, ExternalDataHolder&, int, int) {}

} // namespace bral
