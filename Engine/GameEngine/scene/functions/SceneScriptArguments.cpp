#include "scene/functions/SceneScriptArguments.h"

#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

Scene* GetSceneFromLua(lua_State* L, int index)
{
    if (IsScriptObjectTable(L, index))
    {
        Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, true);
        if (object && object->GetType() == GetMetaClassDescription<Agent>())
            return static_cast<Agent*>(object->GetObject())->GetScene();
    }
    Handle<Scene> hScene;
    GetHandleFromLua(hScene, L, index);
    if (hScene.GetTypeDescription() != GetMetaClassDescription<Scene>())
        return nullptr;
    return hScene.GetObject();
}

void PushSceneToLua(lua_State* L, Scene* pScene)
{
    Ptr<ScriptObject> object = pScene ? GetHandleScriptObject(pScene->mpHandleObjectInfo) : nullptr;
    if (object)
        object->PushToLua(L);
    else
        lua_pushnil(L);
}
