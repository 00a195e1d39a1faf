#pragma once

// What the dialog category's script functions read from their arguments: the manager (with one
// ScriptError line when the dialog system is not running), instance ids, a dialog with one of its
// objects (a node, or a child with its owning node), and node kinds as node criteria.

#include <cstdint>

#include "core/object/DlgObjID.h"
#include "dlg/DlgNodeCriteria.h"
#include "resources/Handle.h"

struct lua_State;
class Dlg;
class DlgChild;
class DlgManager;
class DlgNode;

// The kind number of a kind text outside the kind table: no node has it.
inline constexpr int32_t kDlgScriptNoKind = 21;

DlgManager* DlgManagerFor(lua_State* L, const char* function);
// A script number truncated toward zero (saturating); -1 when the argument is no number.
int32_t DlgInstanceIDFromLua(lua_State* L, int index);

struct DlgScriptObject
{
    Handle<Dlg> mhDlg;
    DlgNode* mpNode = nullptr;
    DlgChild* mpChild = nullptr;
    DlgNode* mpChildOwner = nullptr;
};

// The object named by id text or by name (nodes first, then the children of nodes in stored
// order) in the dialog argument; nothing found when the dialog does not load.
DlgScriptObject GetDlgObjectFromLua(lua_State* L, int dialogIndex, int objectIndex);

// The script's table of a dialog object: "Node ID" and "NodeID" (the id's text), "Dlog" (the
// dialog's script object) and "Type" (the node's or child's kind as a Symbol). Pushes nil when the
// id names neither a node nor a child of the dialog.
void PushDlgNodeTable(lua_State* L, const DlgObjID& id, const Handle<Dlg>& dialog);

// Criteria passing the nodes of the kind (22: every node): required, any, not passing by default.
DlgNodeCriteria MakeDlgKindCriteria(int32_t kind);
