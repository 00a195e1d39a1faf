#pragma once

// Stand-in for the dialog resource until dialogs are built: its described name, extension ("dlog")
// and class flag, so that handles and animated values can name dialogs. Its description has no
// members and no object functions, so no dialog is created or loaded yet; the full description
// comes with the dialog graphs.

#include "resources/ResourceStandIn.h"

class Dlg
{
};

RESOURCE_STAND_IN_DECLARATIONS(Dlg, "Dlg")
