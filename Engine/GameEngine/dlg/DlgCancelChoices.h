#pragma once

// Withdraws every choice a dialog run offers: the run's active and then pending choice sets are
// emptied (the sets themselves stay in the run property set) and the choices-changed callbacks are
// called once with the run id. Main thread only.

#include "core/object/Ptr.h"

class DlgContext;

void CancelDlgChoices(const Ptr<DlgContext>& context);
