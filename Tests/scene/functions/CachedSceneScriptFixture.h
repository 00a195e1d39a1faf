#pragma once

// Shared by the tests of the scene script functions: the agent screen fixture with scenes in the
// object cache, which scripts can name, open or closed, and the descriptions of scene results.

#include <string>
#include <vector>

#include "AgentScreenScriptTestSupport.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/functions/SceneScriptArguments.h"

namespace agentscreentest
{
class CachedSceneScriptFixture : public AgentScreenScriptFixture
{
protected:
    void TearDown() override
    {
        // As the scene opener ends an open scene (its agents and references' locks go with it).
        for (Scene* scene : mCachedScenes)
            if (scene->IsActive())
                scene->Delete();
        AgentScreenScriptFixture::TearDown();
    }
    // The scripts' objects of the cached scenes hold their records until scripting is gone.
    void AfterScriptingShutdown() override
    {
        for (const ResourceAddress& address : mCachedAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        mCachedScenes.clear();
        mCachedAddresses.clear();
    }

    // A scene in the object cache (so scripts can name it), open unless asked otherwise.
    Scene* AddCachedScene(const char* name, bool bOpen = true, int32_t renderOrder = 0)
    {
        auto* scene = new Scene();
        scene->SetName(name);
        scene->mRenderOrder = renderOrder;
        const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, scene, GetMetaClassDescription<Scene>());
        scene->mpHandleObjectInfo = added.GetHandleObjectInfo();
        mCachedAddresses.push_back(address);
        mCachedScenes.push_back(scene);
        if (bOpen)
        {
            // Open as the opener leaves a scene: listed, holding a lock and a reference on its record.
            scene->InsertIntoOpenScenes();
            scene->mpHandleObjectInfo->ModifyLockCount(1);
            scene->mpHandleObjectInfo->ModifyRefCount(1);
        }
        return scene;
    }

    // How the description names the scene's script object (as it names a scene result).
    static std::string SceneText(Scene* scene)
    {
        lua_State* L = GetLuaState();
        PushSceneToLua(L, scene);
        lua_setglobal(L, "sceneProbe");
        return "@" + scenetest::FirstScriptResult("return agentName(sceneProbe)");
    }
    // The description with each "@<name>.scene" of an open or cached scene in its script object's form.
    std::string Expect(const std::string& pattern)
    {
        std::string text = pattern;
        for (Scene* scene : mCachedScenes)
        {
            const std::string key = "@" + std::string(scene->GetName().c_str());
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
                text.replace(at, key.size(), SceneText(scene));
        }
        return text;
    }

    std::vector<ResourceAddress> mCachedAddresses;
    std::vector<Scene*> mCachedScenes;
};
} // namespace agentscreentest
