#pragma once

// Shared by the mesh render object tests: an active scene, the mesh module's set (held in memory,
// with the module's 57 keys at their defaults, written as the engine writes them) and agents whose class set inherits
// it, mesh objects attached to them as the module attaches them (SetAgent, then object data of the node), and key
// writes that deliver their callbacks at once.

#include <gtest/gtest.h>

#include <string>

#include "../scene/SceneTestSupport.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "mesh/MeshKeyTypes.h"
#include "mesh/MeshModule.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/ModulePropertyFiles.h"
#include "render/MeshSceneLightmapData.h"
#include "render/config/RenderFeatures.h"
#include "scene/agent/Node.h"
#include "scene/light/LightEnvFlagSets.h"
#include "support/ModulePropertySetsSupport.h"

namespace meshtest
{
template <class Enum>
Enum MakeEnum(int32_t value)
{
    Enum e;
    e.mVal = value;
    return e;
}

inline Handle<D3DMesh> MeshNamed(const char* name)
{
    return Handle<D3DMesh>::HandleFromName(Symbol(name));
}

class MeshObjectTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        ASSERT_NE(ModuleSet(ModuleId::Renderable), nullptr);
        ::WriteMeshModuleDefaults(*ModuleSet(ModuleId::Renderable));
        mScene = mScenes.Make("mesh_object.scene");
        mScene->mbActive = true;
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }

    // An agent whose class set inherits the mesh module. Agent property sets outlive their agents
    // under their names, so each test names its own.
    Agent* AddAgent(const char* baseName)
    {
        const std::string name =
            std::string(baseName) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Handle<PropertySet> classSet = scenetest::MakeClassSet(("mesh_" + name + ".prop").c_str());
        classSet.GetObject()->ClearParents(0);
        if (!AddModule(*classSet.GetObject(), ModuleId::Renderable))
            return nullptr;
        return scenetest::SceneHolder::AddAgent(mScene, name.c_str(), classSet);
    }

    // The object as the module makes it: constructed with the scene, attached, owned by the node.
    RenderObject_Mesh* Attach(Agent* agent)
    {
        auto* mesh = new RenderObject_Mesh(mScene);
        if (mesh == nullptr)
            return nullptr;
        mesh->SetAgent(agent);
        if (!agent->GetNode()->AddObjData(Symbol(), mesh))
        {
            delete mesh;
            return nullptr;
        }
        return mesh;
    }
    RenderObject_Mesh* AddMeshAgent(const char* name)
    {
        Agent* agent = AddAgent(name);
        return agent != nullptr ? Attach(agent) : nullptr;
    }

    template <class T>
    static void SetKey(RenderObject_Mesh* mesh, const char* key, const T& value)
    {
        PropertySet* props = mesh->mpAgent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    // Starts a change count from a clean dirty word.
    static void Clean(RenderObject_Mesh* mesh)
    {
        mesh->ClearRenderFlags();
        mesh->mChangeCount = 0;
        mesh->mStructuralChangeCount = 0;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};
} // namespace meshtest
