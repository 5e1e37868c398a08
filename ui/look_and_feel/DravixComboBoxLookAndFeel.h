#pragma once

#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace quor
{

/** The combo-box look of the node-graph editors. For now it draws as the popup look does; the
    graph's own drawing comes with the graph editor. Message thread only.
*/
class DravixComboBoxLookAndFeel : public PopupLookAndFeel
{
public:
    DravixComboBoxLookAndFeel() = default;
};

} // namespace quor
