#pragma once

// DialogManager: the legacy dialogs' manager. Until the legacy dialogs are built no dialog is ever
// active, so the id of the active main dialog is always -1 (what the style idles record as "made
// outside any dialog").

#include <cstdint>

class DialogManager
{
public:
    static int32_t GetActiveMainID() { return -1; }
};
