#include "dialog/LegacyDialogTeardown.h"

#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogUI.h"
#include "dlg/DlgSystem.h"
#include "scene/SceneOpenHooks.h"
#include "script/ScriptHostHooks.h"

namespace
{
// A script waiting on an id waits on the instance's end callbacks, pending instances included: a
// discarded pending instance calls them too. A stopped instance has called them already and goes
// at the next update without calling them again, so nothing waits on it.
Callbacks* FindLegacyDialogInstanceEndCallbacks(int32_t instanceID)
{
    DialogInstance* instance = DialogManager::Get().GetDialogInstance(instanceID);
    return instance != nullptr && !instance->IsStopped() ? &instance->GetEndCallbacks() : nullptr;
}
} // namespace

void StopLegacyDialogs()
{
    if (IsDlgSystemEnabled())
        return;
    DialogUI::Get().ClearTimedTexts();
    DialogManager::Get().Clear();
}

void UpdateLegacyDialogUIAtShutdown()
{
    if (!IsDlgSystemEnabled())
        DialogUI::Get().Update();
}

bool InstallLegacyDialogHooks()
{
    SceneOpenDialogHooks& scenes = GetSceneOpenHooks().dialogs;
    if (scenes.stopDialogs == nullptr)
        scenes.stopDialogs = &StopLegacyDialogs;
    GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = &FindLegacyDialogInstanceEndCallbacks;
    return DialogManager::InstallTimedTextHandler();
}

void RemoveLegacyDialogHooks()
{
    SceneOpenDialogHooks& scenes = GetSceneOpenHooks().dialogs;
    if (scenes.stopDialogs == &StopLegacyDialogs)
        scenes.stopDialogs = nullptr;
    GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = nullptr;
    DialogManager::RemoveTimedTextHandler();
}
