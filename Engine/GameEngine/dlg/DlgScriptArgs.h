#pragma once

// What the dialog script functions read from their arguments: the manager (with one ScriptError
// line when the dialog system does not run), a run id, and the node or child a dialog argument and
// an object argument (id text or name) name.

#include <cstdint>

#include "core/object/DlgObjID.h"
#include "resources/Handle.h"

struct lua_State;
class Dlg;
class DlgChild;
class DlgManager;
class DlgNode;

// The manager, or null with one ScriptError line naming the function.
DlgManager* DlgManagerFor(lua_State* L, const char* function);

// A number argument as a run id (saturated), -1 otherwise.
int32_t DlgInstanceIDFromLua(lua_State* L, int index);

// What a dialog argument and an object argument name: a node, or a child with its owning node.
struct DlgScriptObject
{
    Handle<Dlg> mhDlg;
    DlgNode* mpNode = nullptr;
    DlgChild* mpChild = nullptr;
    DlgNode* mpChildOwner = nullptr;
};

// The script's table of a dialog object: "Node ID" and "NodeID" (the id's text), "Dlog" (the
// dialog's script object) and "Type" (the node's or child's kind as a Symbol). Pushes nil when the
// id names neither a node nor a child of the dialog.
void PushDlgNodeTable(lua_State* L, const DlgObjID& id, const Handle<Dlg>& dialog);

// A name finds a node first, then a child of the nodes in their stored order; an id finds a node,
// then a child.
DlgScriptObject GetDlgObjectFromLua(lua_State* L, int dialogIndex, int objectIndex);
