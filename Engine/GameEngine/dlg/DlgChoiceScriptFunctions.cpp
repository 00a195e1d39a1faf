// The dialog category's script functions about choices: listing what a run offers, selecting a
// choice (at the next update or at once), asking whether a choice or an object still leads to
// unplayed content, and a Choices node's display properties before it runs.

#include "dlg/DlgChoiceScriptFunctions.h"

#include "dlg/Dlg.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgChoicePresentation.h"
#include "dlg/DlgContextVisitorPropCollector.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeInstanceChoices.h"
#include "dlg/DlgNodeInstanceChorePlayer.h"
#include "dlg/DlgScriptArguments.h"
#include "language/TextAnnotations.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

namespace
{
const Symbol kDlgChoiceDisplayTextKey(DlgKeys::kChoiceDisplayText);
const Symbol kDlgChoiceIconKey(DlgKeys::kChoiceIcon);

// The run's offered choices; empty without the manager or the run.
DlgChoiceList OfferedDlgChoices(DlgManager* manager, int32_t id)
{
    DlgChoiceList choices;
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(id) : nullptr;
    if (instance != nullptr)
        GetDlgChoices(instance.Get(), choices);
    return choices;
}

// The first offered choice whose input condition has the id; null when none.
Ptr<DlgChoiceInstance> FindOfferedDlgChoice(const DlgChoiceList& choices, int32_t choiceID)
{
    for (int32_t i = 0; i < choices.GetSize(); ++i)
    {
        int32_t input = -1;
        if (choices[i] != nullptr && choices[i]->FindInputCondition(input) && input == choiceID)
            return choices[i];
    }
    return nullptr;
}

// Sets table[key] to the value on top of the stack.
void SetDlgChoiceField(lua_State* L, const char* key)
{
    lua_setfield(L, -2, key);
}

// The presentation values the set itself holds (not its parents), as they are shown.
void PushDlgChoicePresentation(lua_State* L, PropertySet& props)
{
    Set<Symbol> keys;
    props.GetKeys(keys, false);
    for (const Symbol& key : keys)
    {
        const char* name = key == kDlgChoiceDisplayTextKey ? DlgKeys::kChoiceDisplayText
                           : key == kDlgChoiceIconKey      ? DlgKeys::kChoiceIcon
                                                           : nullptr;
        if (name == nullptr)
            continue;
        ToLua(L, props.GetKeyValuePtr(key, false), props.GetKeyMetaClassDescription(key));
        SetDlgChoiceField(L, name);
    }
}

void PushDlgChoiceTable(lua_State* L, DlgChoiceInstance& choice, int32_t choiceID, bool timed, float total,
                        float remaining)
{
    lua_newtable(L);
    lua_pushinteger(L, choiceID);
    SetDlgChoiceField(L, "Choice ID");
    PushSymbolText(L, choice.mChoiceID);
    SetDlgChoiceField(L, "Choice Object ID");
    String line = choice.GetChoiceText();
    StripTextAnnotations(line);
    lua_pushlstring(L, line.c_str(), line.length());
    SetDlgChoiceField(L, "First Line");
    PushHandle(L, choice.GetDlgHandle());
    SetDlgChoiceField(L, "Dlog");
    if (timed)
    {
        lua_pushnumber(L, static_cast<lua_Number>(total));
        SetDlgChoiceField(L, "Total");
        lua_pushnumber(L, static_cast<lua_Number>(remaining));
        SetDlgChoiceField(L, "Remaining");
    }
    PushDlgChoicePresentation(L, choice.mDisplayProps);
}

int luaDlgGetChoices(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgGetChoices");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    // The flag counts only when exactly two arguments are given.
    const bool timed = lua_gettop(L) == 2 && lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    lua_newtable(L);
    const DlgChoiceList choices = OfferedDlgChoices(manager, id);
    int32_t next = 1;
    for (int32_t i = 0; i < choices.GetSize(); ++i)
    {
        if (choices[i] == nullptr)
            continue;
        int32_t choiceID = -1;
        float remaining = 0.0f;
        float total = 0.0f;
        const bool listed =
            timed ? choices[i]->GetTimeCondition(choiceID, remaining, total) : choices[i]->FindInputCondition(choiceID);
        if (!listed)
            continue;
        PushDlgChoiceTable(L, *choices[i], choiceID, timed, total, remaining);
        lua_rawseti(L, -2, next++);
    }
    return 1;
}

// Sets the chosen input; the run it belongs to, or null when nothing was chosen.
Ptr<DlgInstance> SelectDlgChoice(lua_State* L, const char* function)
{
    DlgManager* manager = DlgManagerFor(L, function);
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    const int32_t choiceID = DlgInstanceIDFromLua(L, 2);
    lua_settop(L, 0);
    Ptr<DlgChoiceInstance> choice = FindOfferedDlgChoice(OfferedDlgChoices(manager, id), choiceID);
    if (choice == nullptr)
        return nullptr;
    SetDlgInputConditionState(choiceID, true);
    return manager->GetInstance(id);
}

int luaDlgSelectChoice(lua_State* L)
{
    SelectDlgChoice(L, "DlgSelectChoice");
    return 0;
}

int luaDlgPreSelectChoice(lua_State* L)
{
    if (Ptr<DlgInstance> instance = SelectDlgChoice(L, "DlgPreSelectChoice"))
        ProcessChoiceSelection(instance.Get());
    return 0;
}

bool DlgLeadsToUnplayed(DlgManager* manager, int32_t kind, const Handle<Dlg>& dialog, const DlgObjID& nodeID,
                        const DlgObjID& childID, int32_t depth, bool skipExaminedChoices)
{
    if (manager == nullptr || kind == kDlgScriptNoKind || LoadDlg(dialog) == nullptr || nodeID.IsNull() || depth < 0)
        return false;
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, eDlgMode_Evaluate));
    if (context == nullptr)
        return false;
    return manager->LeadsToUnplayedNode(context, dialog, MakeDlgKindCriteria(kind), nodeID, childID, depth,
                                        skipExaminedChoices);
}

int luaDlgChoiceLeadsToUnplayedNode(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgChoiceLeadsToUnplayedNode");
    const char* kindName = lua_tostring(L, 1);
    const int32_t kind = DlgKindSymbolToNumber(String(kindName != nullptr ? kindName : ""));
    const int32_t id = DlgInstanceIDFromLua(L, 2);
    const int32_t choiceID = DlgInstanceIDFromLua(L, 3);
    const int32_t depth = LuaReadInt(L, 4);
    lua_settop(L, 0);
    Ptr<DlgChoiceInstance> choice = FindOfferedDlgChoice(OfferedDlgChoices(manager, id), choiceID);
    const bool leads =
        choice != nullptr && !choice->mChoiceID.IsNull() &&
        DlgLeadsToUnplayed(manager, kind, choice->GetDlgHandle(), choice->mNodeID, choice->mChoiceID, depth, true);
    lua_pushboolean(L, leads ? 1 : 0);
    return 1;
}

int luaDlgObjectLeadsToUnplayedNode(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgObjectLeadsToUnplayedNode");
    const char* kindName = lua_tostring(L, 1);
    const int32_t kind = DlgKindSymbolToNumber(String(kindName != nullptr ? kindName : ""));
    const DlgScriptObject object = GetDlgObjectFromLua(L, 2, 3);
    const int32_t depth = LuaReadInt(L, 4);
    lua_settop(L, 0);
    // A child starts at its owner node entered through it.
    DlgObjID nodeID;
    DlgObjID childID;
    if (object.mpNode != nullptr)
        nodeID = object.mpNode->mDlgObjID;
    else if (object.mpChild != nullptr && object.mpChildOwner != nullptr)
    {
        nodeID = object.mpChildOwner->mDlgObjID;
        childID = object.mpChild->mDlgObjID;
    }
    lua_pushboolean(L, DlgLeadsToUnplayed(manager, kind, object.mhDlg, nodeID, childID, depth, false) ? 1 : 0);
    return 1;
}

// Whether the child is shown: it has a chain, its conditions pass in a played run, and its chain
// reaches a node that plays or steers.
bool IsDlgChoiceShown(DlgManager& manager, const Handle<Dlg>& dialog, DlgNode& node, DlgChild& child)
{
    if (child.mLink.mDlgObjID.IsNull())
        return false;
    Ptr<DlgContext> run(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
    if (run == nullptr)
        return false;
    Ptr<DlgChildInstance> instance(child.CreateInstance(run.Get(), Handle<Dlg>(), &node, child.mDlgObjID));
    if (instance == nullptr || !instance->EvaluateVisibility(&child, instance.Get()))
        return false;
    Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(dialog, eDlgMode_Evaluate));
    return evaluation != nullptr &&
           manager.EvaluateToNode(evaluation, dialog, DlgChoiceOfferCriteria(), child.mLink.mDlgObjID, false).mpNode !=
               nullptr;
}

int luaDlgChoicesGetDisplayProps(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgChoicesGetDisplayProps");
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    DlgNode* node = object.mpNode;
    if (node == nullptr || manager == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    bool any = false;
    DCArray<DlgChildSet*> sets;
    node->GetChildSets(sets);
    const Handle<PropertySet> presentation = GetChoicePresentationProps();
    for (int32_t s = 0; s < sets.GetSize(); ++s)
    {
        const MetaClassDescription* kind = sets[s]->GetChildMetaClassDescription();
        if (kind == ::GetMetaClassDescription<DlgChoicesChildPre>() ||
            kind == ::GetMetaClassDescription<DlgChoicesChildPost>())
            continue;
        for (int32_t c = 0; c < sets[s]->GetNumChildren(); ++c)
        {
            DlgChild* child = sets[s]->GetChild(c);
            if (child == nullptr || !IsDlgChoiceShown(*manager, object.mhDlg, *node, *child))
                continue;
            Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(object.mhDlg, eDlgMode_Evaluate));
            const Ptr<DlgContextVisitor> collector =
                GatherDlgChoiceDisplayProps(*manager, evaluation, node->mDlgObjID, child->mDlgObjID, presentation);
            if (collector == nullptr)
                continue;
            PushSymbolText(L, child->mDlgObjID);
            lua_newtable(L);
            PushDlgChoicePresentation(L, static_cast<DlgVisitorPropCollector*>(collector.Get())->mResult);
            lua_settable(L, -3);
            any = true;
        }
    }
    if (!any)
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

int luaDlgGetCurPlaybackController(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgGetCurPlaybackController");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(id) : nullptr;
    Ptr<DlgNodeInstance> active;
    if (instance != nullptr && instance->GetCurrentNodeInstance() != nullptr)
        instance->GetCurrentNodeInstance()->GetActiveInstance(active);
    DlgNode* node = active != nullptr ? active->GetNode() : nullptr;
    const bool player = node != nullptr && (node->GetType() == eDlgNode_Chore || node->GetType() == eDlgNode_Exchange);
    PlaybackController* controller =
        player ? static_cast<DlgNodeInstanceChorePlayer*>(active.Get())->GetController().Get() : nullptr;
    if (controller == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, controller, ::GetMetaClassDescription<PlaybackController>());
    return 1;
}

// In the order of the interface's list of the dialog category.
const ScriptFunctionEntry kDlgChoiceScriptFunctionEntries[] = {
    {"DlgChoicesGetDisplayProps", &luaDlgChoicesGetDisplayProps},
    {"DlgObjectLeadsToUnplayedNode", &luaDlgObjectLeadsToUnplayedNode},
    {"DlgChoiceLeadsToUnplayedNode", &luaDlgChoiceLeadsToUnplayedNode},
    {"DlgPreSelectChoice", &luaDlgPreSelectChoice},
    {"DlgSelectChoice", &luaDlgSelectChoice},
    {"DlgGetChoices", &luaDlgGetChoices},
    {"DlgGetCurPlaybackController", &luaDlgGetCurPlaybackController},
};

const ScriptFunctionCategory kDlgChoiceScriptFunctions = {
    48, nullptr, kDlgChoiceScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kDlgChoiceScriptFunctionEntries) / sizeof(kDlgChoiceScriptFunctionEntries[0]))};
} // namespace

bool ContributeDlgChoiceScriptFunctions()
{
    AddScriptFunctionContribution(kDlgChoiceScriptFunctions);
    return true;
}

void RemoveDlgChoiceScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgChoiceScriptFunctions);
}
