// The legacy dialog functions that ask a dialog resource directly (names, texts, solo items,
// exchanges, missing chores) and set the background chore of a dialog or branch. Each loads the
// resource through its handle and gives its failure result when it does not load.

#include "dialog/LegacyDialogScriptFunctions.h"

#include "containers/List.h"
#include "dialog/DialogResource.h"
#include "dialog/LegacyDialogScriptResults.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
// The resource of argument 1, loaded; null when it does not load.
DialogResource* LegacyDialogResourceArgument(lua_State* L, Handle<DialogResource>& handle)
{
    GetHandleFromLua(handle, L, 1);
    return handle.GetObject();
}

// A table of the texts under 1, 2, 3, ... in order.
void PushLegacyDialogTextTable(lua_State* L, const List<String>& texts)
{
    lua_newtable(L);
    int32_t key = 1;
    for (const String& text : texts)
    {
        PushLegacyDialogText(L, text);
        lua_rawseti(L, -2, key++);
    }
}

int luaDialogExists(lua_State* L)
{
    const int count = lua_gettop(L);
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const String name = LuaTextArgument(L, 2);
    const bool availableOnly = count >= 3 && LuaReadBool(L, 3);
    lua_settop(L, 0);
    const bool exists =
        resource != nullptr && (resource->FindDialog(name) != nullptr || resource->FindSoloItem(name, availableOnly));
    lua_pushboolean(L, exists ? 1 : 0);
    return 1;
}

int luaDialogGetText(lua_State* L)
{
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const String name = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    DialogText* text = resource != nullptr ? resource->FindText(name) : nullptr;
    PushLegacyDialogDisplayText(L, text != nullptr ? text->GetLangResProxy().GetText(true) : String());
    return 1;
}

// The first solo item of argument 2's name (visible ones only when asked); null when the resource
// does not load or has none.
DialogItem* LegacyDialogSoloItemArgument(lua_State* L, bool visibleOnly)
{
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const String name = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    return resource != nullptr ? resource->FindSoloItem(name, visibleOnly) : nullptr;
}

int luaDialogGetSoloItemUserdata(lua_State* L)
{
    if (const DialogItem* item = LegacyDialogSoloItemArgument(L, true))
        PushSymbol(L, item->mUserData);
    else
        lua_pushnil(L);
    return 1;
}

int luaDialogGetSoloItemNumExchanges(lua_State* L)
{
    if (const DialogItem* item = LegacyDialogSoloItemArgument(L, false))
        lua_pushinteger(L, item->mExchanges.mSize);
    else
        lua_pushnil(L);
    return 1;
}

// The names of the top-level elements of one kind, or of every kind in list order.
struct LegacyDialogNameKind
{
    const char* mpKind;
    DArray<int> DialogResource::*mpList;
    String (*mpName)(const DialogResource&, int32_t index);
};

template <class T>
String LegacyDialogListedName(const DialogResource& resource, int32_t index);
template <>
String LegacyDialogListedName<DialogDialog>(const DialogResource& resource, int32_t index)
{
    const DialogDialog* dialog = resource.GetDialog(index);
    return dialog != nullptr ? dialog->mName : String();
}
template <>
String LegacyDialogListedName<DialogItem>(const DialogResource& resource, int32_t index)
{
    const DialogItem* item = resource.GetSoloItem(index);
    return item != nullptr ? item->mName : String();
}
template <>
String LegacyDialogListedName<DialogText>(const DialogResource& resource, int32_t index)
{
    const DialogText* text = resource.GetText(index);
    return text != nullptr ? text->mName : String();
}

const LegacyDialogNameKind kLegacyDialogNameKinds[] = {
    {"interactive", &DialogResource::mDialogs, &LegacyDialogListedName<DialogDialog>},
    {"solo", &DialogResource::mSoloItems, &LegacyDialogListedName<DialogItem>},
    {"text", &DialogResource::mTexts, &LegacyDialogListedName<DialogText>},
};

// The kind counts only when exactly two arguments are passed; any kind but the three gives an
// empty table.
int luaDialogGetAllNames(lua_State* L)
{
    const int count = lua_gettop(L);
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const String kind = count == 2 ? LuaTextArgument(L, 2) : String();
    lua_settop(L, 0);
    if (resource == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    List<String> names;
    for (const LegacyDialogNameKind& row : kLegacyDialogNameKinds)
    {
        if (!kind.empty() && !kind.EqualsNoCase(String(row.mpKind)))
            continue;
        const DArray<int>& list = resource->*row.mpList;
        for (int32_t i = 0; i < list.mSize; ++i)
            names.push_back(row.mpName(*resource, i));
    }
    PushLegacyDialogTextTable(L, names);
    return 1;
}

// The exchange under the store key of argument 2; null when the resource does not load or the key
// names nothing.
DialogExchange* LegacyDialogExchangeArgument(lua_State* L)
{
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const int32_t key = LuaReadInt(L, 2);
    lua_settop(L, 0);
    return resource != nullptr ? resource->GetRes<DialogExchange>(key) : nullptr;
}

int luaDialogExchangeGetNumLines(lua_State* L)
{
    if (const DialogExchange* exchange = LegacyDialogExchangeArgument(L))
        lua_pushinteger(L, exchange->GetNumLines());
    else
        lua_pushnil(L);
    return 1;
}

int luaDialogExchangeGetChore(lua_State* L)
{
    DialogExchange* exchange = LegacyDialogExchangeArgument(L);
    if (exchange != nullptr && exchange->mhChore.GetObject() != nullptr)
        PushHandle(L, exchange->mhChore);
    else
        lua_pushnil(L);
    return 1;
}

// One line per exchange whose chore is unset or does not load, numbered from 1 within its item.
void CollectLegacyDialogMissingChores(const DialogItem& item, const String& prefix, List<String>& lines)
{
    for (int32_t k = 0; k < item.mExchanges.mSize; ++k)
    {
        DialogExchange* exchange = item.GetExchange(k);
        if (exchange != nullptr && exchange->mhChore.GetObject() != nullptr)
            continue;
        String line = prefix;
        line += item.mName;
        line += "\t EXCHANGE NUMBER: ";
        line += String(k + 1);
        lines.push_back(line);
    }
}

// The three item lists of a branch and how their lines name them.
const struct
{
    DialogBranch::ItemList mList;
    const char* mpLabel;
} kLegacyDialogBranchLists[] = {
    {DialogBranch::eList_Enter, "\t ENTER ITEM: "},
    {DialogBranch::eList_Items, "\t ITEM: "},
    {DialogBranch::eList_Exit, "\t EXIT ITEM: "},
};

int luaDialogGetMissingChores(lua_State* L)
{
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    lua_settop(L, 0);
    if (resource == nullptr)
        return 0;
    const String file = String("FILE: ") + resource->mResourceName;
    List<String> lines;
    for (int32_t d = 0; d < resource->mDialogs.mSize; ++d)
    {
        const DialogDialog* dialog = resource->GetDialog(d);
        if (dialog == nullptr)
            continue;
        for (int32_t b = 0; b < dialog->mBranches.mSize; ++b)
        {
            const DialogBranch* branch = dialog->GetBranch(b);
            if (branch == nullptr)
                continue;
            const String place = file + "\t DIALOG: " + dialog->mName + "\t BRANCH: " + branch->mName;
            for (const auto& list : kLegacyDialogBranchLists)
                for (int32_t i = 0; i < branch->List(list.mList).mSize; ++i)
                    if (const DialogItem* item = branch->GetListItem(list.mList, i))
                        CollectLegacyDialogMissingChores(*item, place + list.mpLabel, lines);
        }
    }
    for (int32_t s = 0; s < resource->mSoloItems.mSize; ++s)
        if (const DialogItem* item = resource->GetSoloItem(s))
            CollectLegacyDialogMissingChores(*item, file + "\t SOLO ITEM: ", lines);
    PushLegacyDialogTextTable(L, lines);
    return 1;
}

// The dialog of argument 2 when both the resource and the chore of argument choreIndex load.
DialogDialog* LegacyDialogBackgroundTarget(lua_State* L, int choreIndex, Handle<Chore>& chore, String& branchName)
{
    Handle<DialogResource> handle;
    DialogResource* resource = LegacyDialogResourceArgument(L, handle);
    const String dialogName = LuaTextArgument(L, 2);
    if (choreIndex == 4)
        branchName = LuaTextArgument(L, 3);
    GetHandleFromLua(chore, L, choreIndex);
    lua_settop(L, 0);
    if (resource == nullptr || chore.GetObject() == nullptr)
        return nullptr;
    return resource->FindDialog(dialogName);
}

int luaDialogSetBranchBackgroundChore(lua_State* L)
{
    Handle<Chore> chore;
    String branchName;
    if (DialogDialog* dialog = LegacyDialogBackgroundTarget(L, 4, chore, branchName))
        if (DialogBranch* branch = dialog->FindBranch(branchName))
            branch->SetBackgroundChore(chore);
    return 0;
}

int luaDialogSetDialogBackgroundChore(lua_State* L)
{
    Handle<Chore> chore;
    String branchName;
    if (DialogDialog* dialog = LegacyDialogBackgroundTarget(L, 3, chore, branchName))
        dialog->SetBackgroundChore(chore);
    return 0;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kLegacyDialogResourceEntries[] = {
    {"DialogSetDialogBackgroundChore", &luaDialogSetDialogBackgroundChore},
    {"DialogSetBranchBackgroundChore", &luaDialogSetBranchBackgroundChore},
    {"DialogGetMissingChores", &luaDialogGetMissingChores},
    {"DialogExchangeGetChore", &luaDialogExchangeGetChore},
    {"DialogExchangeGetNumLines", &luaDialogExchangeGetNumLines},
    {"DialogGetAllNames", &luaDialogGetAllNames},
    {"DialogGetSoloItemNumExchanges", &luaDialogGetSoloItemNumExchanges},
    {"DialogGetText", &luaDialogGetText},
    {"DialogGetSoloItemUserdata", &luaDialogGetSoloItemUserdata},
    {"DialogExists", &luaDialogExists},
};

const ScriptFunctionCategory kLegacyDialogResourceScriptFunctions = {
    13, nullptr, kLegacyDialogResourceEntries,
    static_cast<int32_t>(sizeof(kLegacyDialogResourceEntries) / sizeof(kLegacyDialogResourceEntries[0]))};
} // namespace

const ScriptFunctionCategory& GetLegacyDialogResourceScriptFunctions()
{
    return kLegacyDialogResourceScriptFunctions;
}
