#pragma once

#include "core/controller/MainController.h"

namespace quor::test
{

/** A main controller without a module tree, for tests of the controller's services. */
struct TestController : public MainController
{
    ModulatorSynthChain* getMainSynthChain() override               { return nullptr; }
    const ModulatorSynthChain* getMainSynthChain() const override   { return nullptr; }
};

} // namespace quor::test
