// The element-independent work of the legacy dialog run-time instances: their runtime state sets,
// their scripts and their background chores.

#include "dialog/DialogBaseInstance.h"

#include "chore/Chore.h"
#include "dialog/DialogBase.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManager.h"

namespace DialogInstanceState
{
String MakeInstanceName(const DialogBase* element, const String& name)
{
    if (!name.empty() || element == nullptr)
        return name;
    return element->GetUIDName();
}

Symbol MakeInstanceKey(const DialogBase* element, const String& givenName, const String& instanceName)
{
    if (givenName.empty() && element != nullptr)
        return element->GetUIDKey();
    return Symbol(instanceName.c_str());
}

Ptr<PropertySet> GetRuntimeProps(const DialogBase* element, Symbol key, bool* made)
{
    PropertySet* runtime = GetDialogRuntimePropsObject();
    if (runtime == nullptr)
        return nullptr;
    if (PropertySet* state = runtime->GetKeyValuePropertySet(key, false))
        return state;
    runtime->CreateKey(key, GetMetaClassDescription<PropertySet>());
    if (made != nullptr)
        *made = true;
    PropertySet* state = runtime->GetKeyValuePropertySet(key, false);
    if (state != nullptr && element != nullptr)
    {
        Handle<PropertySet> defaults = element->GetDefaultProps();
        if (!defaults.IsEmpty())
            state->AddParent(defaults, false, true, false, false);
    }
    return state;
}

bool HasRuntimeProps(Symbol key)
{
    PropertySet* runtime = GetDialogRuntimePropsObject();
    return runtime != nullptr && runtime->ExistKey(key, false);
}

void SaveRuntimeState(const String& name, Symbol key)
{
    PropertySet* runtime = GetDialogRuntimePropsObject();
    if (runtime == nullptr || !runtime->ExistKey(key, false))
        return;
    PropertySet* state = runtime->GetKeyValuePropertySet(key, false);
    if (state != nullptr && state->GetNumKeys(false) > 0)
    {
        state->RemoveKeysSameAsParents();
        // The manager drops the state at its next update when nothing of its own is left.
        DialogManager::Get().QueuePropsToCheck(name);
        return;
    }
    runtime->RemoveKey(key);
}

void RunScript(const String& script)
{
    if (!script.empty())
        (void)ScriptManager::ExecuteForResults(script.c_str());
}

bool StartBackgroundChore(const DialogBase* element, int32_t dialogInstanceID, int32_t priority, bool& entered,
                          bool& started)
{
    if (entered || element == nullptr)
        return false;
    Handle<Chore> chore = element->GetBackgroundChore(false);
    if (chore.IsEmpty())
        return false;
    const DialogManager& manager = DialogManager::Get();
    if (DialogInstance* owner = manager.GetDialogInstance(dialogInstanceID))
    {
        const Symbol name = chore.GetObjectName();
        if (manager.HasBehaviorFlag(DialogManager::eDialogBehavior_BGChoreVersion2) || !owner->HasBackgroundChore(name))
        {
            owner->PlayBackgroundChore(name, priority);
            started = true;
        }
    }
    entered = true;
    return true;
}

void StopBackgroundChore(const DialogBase* element, int32_t dialogInstanceID, bool& started)
{
    if (!started)
        return;
    Handle<Chore> chore = element != nullptr ? element->GetBackgroundChore(false) : Handle<Chore>();
    DialogInstance* owner = DialogManager::Get().GetDialogInstance(dialogInstanceID);
    if (!chore.IsEmpty() && owner != nullptr)
        owner->ReleaseBackgroundChore(chore.GetObjectName());
    started = false;
}
} // namespace DialogInstanceState
