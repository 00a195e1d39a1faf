// The dialog functions that read what dialog objects carry: the user property group of a node or
// child, a text node's text, an exchange's chore, line texts, line ids and speakers; and the agent
// remap that exchanges apply to their chores. A few names of the theme answer without effect.

#include <set>
#include <string>

#include "chore/Chore.h"
#include "dlg/Dlg.h"
#include "dlg/DlgChild.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgLangResRefs.h"
#include "dlg/DlgLine.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgScriptArguments.h"
#include "dlg/DlgStartUp.h"
#include "language/LineFlags.h"
#include "lua.hpp"
#include "properties/PropertySet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

namespace
{
// The object's group of that kind: only the user group is reachable from scripts.
PropertySet* GetDlgObjectPropsOf(const DlgScriptObject& object, uint32_t kind, bool create)
{
    if (kind != DlgObjectProps::eUserProps)
        return nullptr;
    DlgObjectPropsOwner* owner = object.mpNode != nullptr ? static_cast<DlgObjectPropsOwner*>(object.mpNode)
                                                          : static_cast<DlgObjectPropsOwner*>(object.mpChild);
    if (owner == nullptr)
        return nullptr;
    return create ? owner->mDlgObjectProps.GetOrCreateProps(kind) : owner->mDlgObjectProps.GetProps(kind);
}

DlgNodeExchange* ExchangeOf(const DlgScriptObject& object)
{
    return object.mpNode != nullptr && object.mpNode->GetType() == eDlgNode_Exchange
               ? static_cast<DlgNodeExchange*>(object.mpNode)
               : nullptr;
}

int luaDlgGetActorAgentNames(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaDlgFindAliases(lua_State* L)
{
    Handle<Dlg> handle;
    GetHandleFromLua(handle, L, 1);
    lua_settop(L, 0);
    // The alias pairs are walked in the dialog's database and nothing is kept of them.
    if (Dlg* dialog = LoadDlg(handle))
        WalkDlgLangDBAliasPairs(dialog->GetLangDB());
    return 0;
}

int luaDlgClearExchangeChoreAgentRemap(lua_State* L)
{
    lua_settop(L, 0);
    ClearExchangeChoreAgentRemap();
    return 0;
}

int luaDlgSetExchangeChoreAgentRemap(lua_State* L)
{
    const int count = lua_gettop(L);
    Map<String, String> remap;
    if (count % 2 == 0)
        for (int i = 1; i < count; i += 2)
        {
            const char* from = lua_tostring(L, i);
            const char* to = lua_tostring(L, i + 1);
            remap[String(from != nullptr ? from : "")] = String(to != nullptr ? to : "");
        }
    lua_settop(L, 0);
    SetExchangeChoreAgentRemap(remap);
    return 0;
}

int luaDlgGetExchangeNodeSpeakerNames(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    // Byte order, then length: the order std::string gives.
    std::set<std::string> names;
    DlgNodeExchange* exchange = ExchangeOf(object);
    if (exchange != nullptr && !exchange->mDlgObjID.IsNull())
    {
        DCArray<int> ids;
        exchange->GetEntryIDsOfType(DlgNodeExchange::Entry::eLine, ids);
        for (int32_t i = 0; i < ids.GetSize(); ++i)
            if (const DlgLine* line = exchange->GetLine(ids[i]))
                names.insert(GetDlgLangResPrefix(line->mLangResProxy, true).c_str());
    }
    lua_newtable(L);
    int32_t next = 1;
    for (const std::string& name : names)
    {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, next++);
    }
    return 1;
}

enum DlgExchangeLineField : int32_t
{
    eDlgLineField_Speaker,
    eDlgLineField_ID,
    eDlgLineField_Text,
};

// The exchange's voiced lines (silent ones only when asked) as an array of one field; no result
// for an object that is not an exchange, nil when no line is taken.
template <DlgExchangeLineField Field>
int PushDlgExchangeLines(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    const bool includeSilent = Field != eDlgLineField_Speaker && lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    DlgNodeExchange* exchange = ExchangeOf(object);
    if (exchange == nullptr)
        return 0;
    DCArray<int> ids;
    exchange->GetEntryIDsOfType(DlgNodeExchange::Entry::eLine, ids);
    if (ids.GetSize() == 0)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    int32_t next = 1;
    for (int32_t i = 0; i < ids.GetSize(); ++i)
    {
        const DlgLine* line = exchange->GetLine(ids[i]);
        if (line == nullptr)
            continue;
        const Flags& flags = GetDlgLangResFlags(line->mLangResProxy, true);
        if (!flags.Test(LineFlags::eFlag_IsVoiced) || (flags.Test(LineFlags::eFlag_IsSilent) && !includeSilent))
            continue;
        String value;
        if (Field == eDlgLineField_Text)
            value = GetDlgLangResText(line->mLangResProxy, true);
        else if (Field == eDlgLineField_Speaker)
            value = GetDlgLangResPrefix(line->mLangResProxy, true);
        else
            value = std::to_string(static_cast<int32_t>(line->mLangResProxy.mID)).c_str();
        lua_pushlstring(L, value.c_str(), value.length());
        lua_rawseti(L, -2, next++);
    }
    if (next == 1)
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

int luaDlgExchangeGetChore(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    DlgNodeExchange* exchange = ExchangeOf(object);
    Chore* chore = exchange != nullptr && !exchange->mhChore.IsEmpty() ? exchange->mhChore.GetObject() : nullptr;
    if (chore == nullptr)
        lua_pushnil(L);
    else
        lua_pushlstring(L, chore->mName.c_str(), chore->mName.length());
    return 1;
}

int luaDlgGetTextNodeText(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    String text;
    if (object.mpNode != nullptr && object.mpNode->GetType() == eDlgNode_Text)
        text = GetDlgLangResText(static_cast<DlgNodeText*>(object.mpNode)->mLangResProxy, true);
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

// Reads the optional create flag and answers nil: the group is not reachable from scripts.
int luaDlgObjectPropsGetProductionProps(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaDlgObjectPropsGetToolProps(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaDlgObjectPropsGetUserProps(lua_State* L)
{
    const bool create = lua_gettop(L) >= 3 && lua_toboolean(L, 3) != 0;
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    PropertySet* props = GetDlgObjectPropsOf(object, DlgObjectProps::eUserProps, create);
    Ptr<ScriptObject> script = props != nullptr ? GetHandleScriptObject(props->GetHandle()) : nullptr;
    if (script == nullptr)
        lua_pushnil(L);
    else
        script->PushToLua(L);
    return 1;
}

int luaDlgUserPropIsLocal(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    const Symbol key = GetSymbolFromLua(L, 3);
    lua_settop(L, 0);
    PropertySet* props = key != Symbol() ? GetDlgObjectPropsOf(object, DlgObjectProps::eUserProps, true) : nullptr;
    lua_pushboolean(L, props != nullptr && props->ExistKey(key, false) ? 1 : 0);
    return 1;
}

int luaDlgSetObjUserPropsValue(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

int luaDlgGetObjUserPropsValue(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    PropertySet* props = GetDlgObjectPropsOf(object, DlgObjectProps::eUserProps, false);
    const Symbol key = GetSymbolFromLua(L, 3);
    lua_settop(L, 0);
    if (props == nullptr || key == Symbol())
        return 0;
    const void* value = props->GetKeyValuePtr(key, true);
    MetaClassDescription* type = props->GetKeyMetaClassDescription(key);
    if (value == nullptr || type == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, value, type);
    return 1;
}

// In the order of the script function list.
const ScriptFunctionEntry kDlgObjectScriptEntries[] = {
    {"DlgGetActorAgentNames", &luaDlgGetActorAgentNames},
    {"DlgFindAliases", &luaDlgFindAliases},
    {"DlgClearExchangeChoreAgentRemap", &luaDlgClearExchangeChoreAgentRemap},
    {"DlgSetExchangeChoreAgentRemap", &luaDlgSetExchangeChoreAgentRemap},
    {"DlgGetExchangeNodeSpeakerNames", &luaDlgGetExchangeNodeSpeakerNames},
    {"DlgGetExchangeNodeSpeakers", &PushDlgExchangeLines<eDlgLineField_Speaker>},
    {"DlgGetExchangeNodeTextIDs", &PushDlgExchangeLines<eDlgLineField_ID>},
    {"DlgGetExchangeNodeText", &PushDlgExchangeLines<eDlgLineField_Text>},
    {"DlgExchangeGetChore", &luaDlgExchangeGetChore},
    {"DlgGetTextNodeText", &luaDlgGetTextNodeText},
    {"DlgObjectPropsGetProductionProps", &luaDlgObjectPropsGetProductionProps},
    {"DlgObjectPropsGetToolProps", &luaDlgObjectPropsGetToolProps},
    {"DlgObjectPropsGetUserProps", &luaDlgObjectPropsGetUserProps},
    {"DlgUserPropIsLocal", &luaDlgUserPropIsLocal},
    {"DlgSetObjUserPropsValue", &luaDlgSetObjUserPropsValue},
    {"DlgGetObjUserPropsValue", &luaDlgGetObjUserPropsValue},
};

const ScriptFunctionCategory kDlgObjectScriptFunctions = {
    48, nullptr, kDlgObjectScriptEntries,
    static_cast<int32_t>(sizeof(kDlgObjectScriptEntries) / sizeof(kDlgObjectScriptEntries[0]))};
} // namespace

bool ContributeDlgObjectScriptFunctions()
{
    AddScriptFunctionContribution(kDlgObjectScriptFunctions);
    return true;
}

void RemoveDlgObjectScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgObjectScriptFunctions);
}
