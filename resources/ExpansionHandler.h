#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class MainController;

/** Finds, loads and switches the expansions of the product. Owned by the main controller; message
    thread.
*/
class ExpansionHandler
{
public:
    explicit ExpansionHandler (MainController* mainController) : mc (mainController) {}
    virtual ~ExpansionHandler() = default;

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (ExpansionHandler)
};

} // namespace quor
