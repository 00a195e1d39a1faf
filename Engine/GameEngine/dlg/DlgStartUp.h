#pragma once

// The dialog data's rows of the start-up table, over the skeleton and acting rows (the dialog data names chores
// and embeds language databases): the descriptions, and the node and child kind registries, filled
// when the dialog system starts and emptied when it stops.

#include "skeleton/SkeletonStartUp.h"

// The descriptions of the dialog data and its containers.
void RegisterDlgTypes();
// The run-control script functions of the dialog category (dlg/DlgScriptFunctions.h).
bool ContributeDlgScriptFunctions();
void RemoveDlgScriptFunctions();
// The choices script functions of the dialog category (dlg/DlgChoiceScriptFunctions.h).
bool ContributeDlgChoiceScriptFunctions();
void RemoveDlgChoiceScriptFunctions();
// The branching nodes' reset functions of the dialog category (dlg/DlgNodeResetScriptFunctions.cpp).
bool ContributeDlgNodeResetScriptFunctions();
void RemoveDlgNodeResetScriptFunctions();
// DlgPreload (dlg/DlgPreloadScriptFunction.cpp).
bool ContributeDlgPreloadScriptFunctions();
void RemoveDlgPreloadScriptFunctions();
// The graph queries, navigation and evaluations (dlg/DlgQueryScriptFunctions.cpp).
bool ContributeDlgQueryScriptFunctions();
void RemoveDlgQueryScriptFunctions();
// The editing functions, each with a fixed result (dlg/DlgEditScriptFunctions.cpp).
bool ContributeDlgEditScriptFunctions();
void RemoveDlgEditScriptFunctions();
// The object properties, texts and exchange readers (dlg/DlgObjectScriptFunctions.cpp).
bool ContributeDlgObjectScriptFunctions();
void RemoveDlgObjectScriptFunctions();
// The legacy dialog UI's script functions (dialog/DialogUIScriptFunctions.h).
bool ContributeDialogUIScriptFunctions();
void RemoveDialogUIScriptFunctions();
// Fills the node kinds' and child kinds' records and registries (a second start adds nothing).
bool RegisterDlgKinds();
void UnregisterDlgKinds();
// Dialog objects take their group definitions from the project's dialog system settings.
bool UseDlgSystemSettingsGroups();
void ForgetDlgSystemSettingsGroups();

inline constexpr EngineStartUpRank kDlgStartUpRank = 115;

inline constexpr std::array kDlgOwnStartUpRows{
    EngineStartUpRow{"dialog data", &RegisterDlgTypes, &RegisterDlgKinds, &UnregisterDlgKinds},
    EngineStartUpRow{"dialog system settings", nullptr, &UseDlgSystemSettingsGroups, &ForgetDlgSystemSettingsGroups},
    EngineStartUpRow{"dialog script functions", nullptr, &ContributeDlgScriptFunctions, &RemoveDlgScriptFunctions},
    EngineStartUpRow{"dialog choice script functions", nullptr, &ContributeDlgChoiceScriptFunctions,
                     &RemoveDlgChoiceScriptFunctions},
    EngineStartUpRow{"dialog node reset script functions", nullptr, &ContributeDlgNodeResetScriptFunctions,
                     &RemoveDlgNodeResetScriptFunctions},
    EngineStartUpRow{"dialog preload script function", nullptr, &ContributeDlgPreloadScriptFunctions,
                     &RemoveDlgPreloadScriptFunctions},
    EngineStartUpRow{"dialog query script functions", nullptr, &ContributeDlgQueryScriptFunctions,
                     &RemoveDlgQueryScriptFunctions},
    EngineStartUpRow{"dialog edit script functions", nullptr, &ContributeDlgEditScriptFunctions,
                     &RemoveDlgEditScriptFunctions},
    EngineStartUpRow{"dialog object script functions", nullptr, &ContributeDlgObjectScriptFunctions,
                     &RemoveDlgObjectScriptFunctions},
    EngineStartUpRow{"legacy dialog UI script functions", nullptr, &ContributeDialogUIScriptFunctions,
                     &RemoveDialogUIScriptFunctions},
};
inline constexpr auto kDlgStartUpRows = JoinStartUpRows<kDlgStartUpRank, kDlgOwnStartUpRows, kSkeletonStartUpRows>();

inline bool StartUpToDlg()
{
    return StartEngineUpTo(kDlgStartUpRows);
}
