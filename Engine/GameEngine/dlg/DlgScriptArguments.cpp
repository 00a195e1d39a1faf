#include "dlg/DlgScriptArguments.h"

#include "core/math/SaturatingConvert.h"
#include "dlg/Dlg.h"
#include "dlg/DlgChild.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNode.h"
#include "lua.hpp"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

DlgManager* DlgManagerFor(lua_State* L, const char* function)
{
    DlgManager* manager = DlgManager::Get();
    if (manager == nullptr)
        LogScriptError(L, "%s: the dialog system is not running", function);
    return manager;
}

int32_t DlgInstanceIDFromLua(lua_State* L, int index)
{
    return lua_isnumber(L, index) ? SaturatingFloatToInt32(lua_tonumber(L, index)) : -1;
}

DlgScriptObject GetDlgObjectFromLua(lua_State* L, int dialogIndex, int objectIndex)
{
    DlgScriptObject found;
    GetHandleFromLua(found.mhDlg, L, dialogIndex);
    Dlg* dialog = LoadDlg(found.mhDlg);
    if (dialog == nullptr)
        return found;
    DlgObjID id;
    Symbol name;
    const int kind = GetSymbolFromLuaExt(L, objectIndex, id, name);
    if (kind == 2)
    {
        found.mpNode = dialog->FindNodeByName(name);
        if (found.mpNode != nullptr)
            return found;
        // Children of nodes only, nodes in their stored order.
        for (int32_t i = 0; i < dialog->GetNumNodes() && found.mpChild == nullptr; ++i)
            if (DlgNode* node = dialog->GetNode(i))
                if ((found.mpChild = node->FindChildByName(name)) != nullptr)
                    found.mpChildOwner = node;
        return found;
    }
    if (kind == 1 && !id.IsNull())
    {
        found.mpNode = dialog->FindNode(id);
        if (found.mpNode != nullptr)
            return found;
        found.mpChild = dialog->FindChild(id);
        DlgFolder* folder = nullptr;
        if (found.mpChild != nullptr)
            dialog->FindChildOwner(id, &found.mpChildOwner, &folder);
    }
    return found;
}

DlgNodeCriteria MakeDlgKindCriteria(int32_t kind)
{
    DlgNodeCriteria criteria;
    criteria.mTestType.mVal = DlgNodeCriteria::eRequired;
    criteria.mFlagsThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPass;
    criteria.AddClassID(kind);
    return criteria;
}

void PushDlgNodeTable(lua_State* L, const DlgObjID& id, const Handle<Dlg>& dialog)
{
    Dlg* loaded = LoadDlg(dialog);
    DlgNode* node = loaded != nullptr ? loaded->FindNode(id) : nullptr;
    DlgChild* child = loaded != nullptr && node == nullptr ? loaded->FindChild(id) : nullptr;
    if (node == nullptr && child == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    lua_newtable(L);
    const int table = lua_gettop(L);
    PushSymbolText(L, id);
    lua_pushvalue(L, -1);
    lua_setfield(L, table, "Node ID");
    lua_setfield(L, table, "NodeID");
    PushHandle(L, dialog);
    lua_settop(L, table + 1);
    lua_setfield(L, table, "Dlog");
    // The folder child has no kind record: its name is given here.
    static const Symbol sFolderChildKind("Folder Child");
    if (node != nullptr)
        PushSymbol(L, DlgKindNumberToSymbol(node->GetType()));
    else
        PushSymbol(L, child->GetType() == eDlgChild_FolderChild ? sFolderChildKind
                                                                : DlgChildKindNumberToSymbol(child->GetType()));
    lua_setfield(L, table, "Type");
}
