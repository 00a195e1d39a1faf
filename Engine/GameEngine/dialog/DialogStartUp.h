#pragma once

// The legacy dialogs' rows of the start-up table, over the dialog data rows (and so after the chore
// rows): the descriptions of the "dlg" resource, its elements and containers, the legacy dialog
// script functions and the slots through which scenes and script threads reach the legacy dialogs.

#include "dialog/DialogManager.h"
#include "dialog/DialogUIScriptFunctions.h"
#include "dialog/LegacyDialogScriptFunctions.h"
#include "dialog/LegacyDialogTeardown.h"
#include "dlg/DlgStartUp.h"

// The descriptions of the legacy dialog resource, its elements, containers and handle.
void RegisterDialogResourceTypes();

inline constexpr EngineStartUpRank kDialogStartUpRank = 117;

inline constexpr std::array kDialogOwnStartUpRows{
    EngineStartUpRow{"legacy dialog resource", &RegisterDialogResourceTypes, nullptr, nullptr},
    EngineStartUpRow{"legacy dialog timed text end", nullptr, &DialogManager::InstallTimedTextHandler,
                     &DialogManager::RemoveTimedTextHandler},
    EngineStartUpRow{"legacy dialog UI script functions", nullptr, &ContributeDialogUIScriptFunctions,
                     &RemoveDialogUIScriptFunctions},
    EngineStartUpRow{"legacy dialog script functions", nullptr, &ContributeLegacyDialogScriptFunctions,
                     &RemoveLegacyDialogScriptFunctions},
    EngineStartUpRow{"legacy dialog hooks", nullptr, &InstallLegacyDialogHooks, &RemoveLegacyDialogHooks},
};
inline constexpr auto kDialogStartUpRows =
    JoinStartUpRows<kDialogStartUpRank, kDialogOwnStartUpRows, kDlgStartUpRows>();

inline bool StartUpToDialog()
{
    return StartEngineUpTo(kDialogStartUpRows);
}
