#include "scripting/processors/JavascriptProcessor.h"

namespace quor
{

JavascriptProcessor::~JavascriptProcessor()
{
    masterReference.clear();
}

} // namespace quor
