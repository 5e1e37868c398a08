#include "ui/widgets/ThreadWithQuasiModalProgressWindow.h"

namespace quor
{

ThreadWithQuasiModalProgressWindow::Holder::Holder() = default;

ThreadWithQuasiModalProgressWindow::Holder::~Holder()
{
    windowUpdater.cancelPendingUpdate();
    windowDelayer.stopTimer();
}

} // namespace quor
