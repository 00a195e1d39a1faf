#pragma once

// A scene with one agent for the mesh layer's script-function tests, with scripting booted; a mesh
// render object can be given to the agent (owned by its node), textures put in the object cache, and
// scripts run with their first result and the script errors they logged.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "mesh/RenderObject_Mesh.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace meshtest
{
class MeshScriptTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        mClassProps = scenetest::MakeClassSet("mesh_script_class.prop");
        mScene = mScenes.Make("mesh_script.scene");
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Hero", mClassProps);
        ASSERT_NE(mAgent, nullptr);
    }

    void TearDown() override
    {
        // An agent's property set outlives the agent by its name, and every test's agent is "Hero":
        // what a test's script functions wrote there must not reach the next test.
        if (PropertySet* props = mAgent != nullptr ? mAgent->GetAgentProps() : nullptr)
            props->ClearKeys(false);
        ShutdownScripting();
        scenetest::SceneHolderTest::TearDown();
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
        mClassProps.GetObject()->ClearKeys(true);
        PlaybackController::FlushDeleted();
    }

    // A mesh render object in the agent's node under the empty name (the node owns it).
    RenderObject_Mesh* GiveMesh(Agent* pAgent = nullptr)
    {
        Agent* agent = pAgent != nullptr ? pAgent : mAgent;
        auto* mesh = new RenderObject_Mesh(mScene);
        EXPECT_TRUE(agent->GetNode()->AddObjData(Symbol(), mesh));
        return mesh;
    }

    // A mesh instance of the mesh named `meshName` (the mesh itself need not exist).
    static void AddMeshInstance(RenderObject_Mesh* pMesh, const char* meshName)
    {
        MeshInstance instance;
        instance.mhD3DMesh = Handle<D3DMesh>(ResourceAddress(Symbol(meshName)));
        pMesh->mMeshInstanceList.Push(instance);
    }

    // A texture object in the object cache under the resource name, its own name `ownName`.
    Handle<QXTexture> CacheTexture(const char* resourceName, const char* ownName)
    {
        auto* texture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        texture->SetName(String(ownName));
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(resourceName)), texture,
                                                          GetMetaClassDescription<QXTexture>());
        mCached.push_back(record);
        return Handle<QXTexture>(record.GetHandleObjectInfo());
    }

    // Runs the chunk; its first result as text, with the script errors it logged counted and the
    // "ScriptOutput" lines kept.
    std::string Run(const std::string& chunk)
    {
        ConsoleCapture capture;
        const std::string result = scenetest::FirstScriptResult(chunk.c_str());
        mScriptErrors += static_cast<int>(capture.TextsOf("ScriptError").size());
        for (const std::string& line : capture.TextsOf("ScriptOutput"))
            mScriptOutput.push_back(line);
        return result;
    }

    PropertySet* AgentProps() const { return mAgent->GetAgentProps(); }
    PropertySet* SceneProps() const { return &mAgent->mpAgentInfo->mAgentSceneProps; }

    // Every key the set holds itself.
    static std::vector<Symbol> LocalKeys(PropertySet* pSet)
    {
        std::vector<Symbol> keys;
        pSet->GetKeys(keys, false);
        return keys;
    }

    Handle<PropertySet> mClassProps;
    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    int mScriptErrors = 0;
    std::vector<std::string> mScriptOutput;
    std::vector<HandleBase> mCached;
};
} // namespace meshtest
