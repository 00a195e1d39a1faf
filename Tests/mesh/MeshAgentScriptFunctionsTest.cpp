// The agent functions of the mesh layer: hiding (an absent flag shows; the attached agents follow
// even when the agent was already so), the agent of the scene camera, the mover made even to be
// disabled, the skeleton and mesh re-bound, every texture's lighting group, alpha-blended
// materials, and the agent's controllers with their highest priority.

#include <cstring>
#include <memory>
#include <string>

#include "MeshScriptTestSupport.h"
#include "animation/AnimationManager.h"
#include "containers/Map.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"
#include "movement/Mover.h"
#include "properties/EnginePropertyKeys.h"
#include "render/materials/MaterialKeys.h"
#include "scene/camera/Camera.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
using SymbolMap = Map<Symbol, Symbol, std::less<Symbol>>;

class MeshAgentScriptFunctionsTest : public meshtest::MeshScriptTest
{
protected:
    bool RuntimeVisible(Agent* pAgent) const
    {
        const bool* visible = pAgent->GetRuntimeProps()->GetKeyValue<bool>(PropertyKeys::RuntimeVisible);
        EXPECT_NE(visible, nullptr);
        return visible != nullptr && *visible;
    }

    // A value of the enumeration type of that name holding `value`, stored under the key (found by
    // name: the mesh layer's own key types keep this program from including the engine's table).
    static void SetEnumKey(PropertySet* pSet, Symbol key, const char* typeName, int32_t value)
    {
        MetaClassDescription* type = FindMetaClassDescription(Symbol(typeName));
        ASSERT_NE(type, nullptr);
        MetaMemberDescription* member = type->FindMember("mVal");
        ASSERT_NE(member, nullptr);
        void* object = type->New();
        ASSERT_NE(object, nullptr);
        std::memcpy(static_cast<char*>(object) + member->mOffset, &value, sizeof(value));
        pSet->SetKeyValueIfAbsent(key, object, type, true);
        type->Delete(object);
    }

    Agent* AttachedAgent(const char* name, Agent* pParent)
    {
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name);
        EXPECT_NE(agent, nullptr);
        agent->GetNode()->SetParent(pParent->GetNode(), false);
        return agent;
    }
};

TEST_F(MeshAgentScriptFunctionsTest, HideTakesAnAbsentFlagAsShow)
{
    struct Case
    {
        const char* call;
        bool hidden;
    };
    const Case cases[] = {
        {"AgentHide('Hero', true)", true},        {"AgentHide('Hero')", false},
        {"AgentHide('Hero', 1)", true},           {"AgentHide('Hero', nil)", false},
        {"AgentHide('Hero', true, false)", true}, {"AgentHide('Hero', false)", false},
    };
    for (const Case& c : cases)
    {
        Run(c.call);
        EXPECT_EQ(mAgent->IsHidden(), c.hidden) << c.call;
        EXPECT_EQ(RuntimeVisible(mAgent), !c.hidden) << c.call;
        EXPECT_EQ(Run("return tostring(AgentIsHidden('Hero'))"), c.hidden ? "true" : "false") << c.call;
    }
    EXPECT_EQ(Run("return tostring(AgentIsHidden('Nobody'))"), "nil");
    Run("AgentHide('Nobody', true)");
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(MeshAgentScriptFunctionsTest, RecursiveHideReachesAttachedAgentsWhenTheAgentIsAlreadyHidden)
{
    Agent* hat = AttachedAgent("Hat", mAgent);
    Agent* feather = AttachedAgent("Feather", hat);
    Run("AgentHide('Hero', true)");
    EXPECT_TRUE(mAgent->IsHidden());
    EXPECT_FALSE(hat->IsHidden());

    Run("AgentHide('Hero', true, true)");
    EXPECT_TRUE(hat->IsHidden());
    EXPECT_TRUE(feather->IsHidden());
    EXPECT_FALSE(RuntimeVisible(feather));

    Run("AgentHide('Hat', false)");
    EXPECT_TRUE(feather->IsHidden()) << "not recursive";
    Run("AgentHide('Hero', false, true)");
    EXPECT_FALSE(mAgent->IsHidden());
    EXPECT_FALSE(feather->IsHidden());
    EXPECT_TRUE(RuntimeVisible(feather));
}

TEST_F(MeshAgentScriptFunctionsTest, CameraIsTheAgentOfTheScenesCurrentCamera)
{
    EXPECT_EQ(Run("return tostring(AgentGetCamera('Hero'))"), "nil");
    EXPECT_EQ(Run("return tostring(AgentGetCamera('Nobody'))"), "nil");
    mScene->FindOrCreateCameraLayer("mesh_script.scene", 0);
    auto camera = std::make_unique<Camera>(scenetest::SceneHolder::AddAgent(mScene, "Lens"));
    mScene->ActivateCamera(camera.get());
    EXPECT_EQ(Run("return AgentGetName(AgentGetCamera('Hero'))"), "Lens");
    mScene->PopCamera(camera.get());
}

TEST_F(MeshAgentScriptFunctionsTest, EnableMoverMakesAMoverEvenToDisableIt)
{
    Node* node = mAgent->GetNode();
    ASSERT_EQ(node->GetObjData<Mover>(Symbol()), nullptr);
    Run("AgentEnableMover('Hero', false)");
    Mover* mover = node->GetObjData<Mover>(Symbol());
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->mpAgent, mAgent);
    EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Disabled));
    Run("AgentEnableMover('Hero', true)");
    EXPECT_EQ(node->GetObjData<Mover>(Symbol()), mover);
    EXPECT_FALSE(mover->mFlags.Test(Mover::eMover_Disabled));
    Run("AgentEnableMover('Hero')");
    EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Disabled));
    EXPECT_EQ(mScriptErrors, 0);

    // Only this function reports a missing agent.
    Run("AgentEnableMover('Nobody', true)");
    EXPECT_EQ(mScriptErrors, 1);
}

TEST_F(MeshAgentScriptFunctionsTest, ResetSkeletonTakesTheNewRestAndSetsTheMeshAgain)
{
    auto* first = new Skeleton();
    skeletontest::AddJoints(*first, {{"root", -1, Vector3(0, 1, 0)}});
    first->ComputeRestData();
    const Handle<Skeleton> hFirst = skeletontest::HeldSkeleton("mesh_first.skl", first);
    SkeletonInstance* instance = first->CreateInstance(mAgent, mAgent->GetNode(), hFirst);
    ASSERT_NE(instance, nullptr);
    auto* second = new Skeleton();
    skeletontest::AddJoints(*second, {{"root", -1, Vector3(0, 5, 0)}});
    mCached.push_back(ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("mesh_second.skl")), second,
                                                    GetMetaClassDescription<Skeleton>()));

    RenderObject_Mesh* mesh = GiveMesh();
    AddMeshInstance(mesh, "hero_body.d3dmesh");
    mesh->mbPreparedToDraw = true;

    // A skeleton that cannot be had changes nothing.
    Run("AgentResetSkeletonHomogenousInfo('Hero', 'missing.skl')");
    EXPECT_TRUE(mesh->mhMesh.IsEmpty());
    EXPECT_EQ(instance->FindNodeData(Symbol("root"))->mRestXform.mTrans, Vector3(0, 1, 0));

    Run("AgentResetSkeletonHomogenousInfo('Hero', 'mesh_second.skl')");
    EXPECT_EQ(instance->FindNodeData(Symbol("root"))->mRestXform.mTrans, Vector3(0, 5, 0));
    EXPECT_EQ(mesh->mhMesh, mesh->mMeshInstanceList[0].mhD3DMesh);
    EXPECT_FALSE(mesh->mbPreparedToDraw);
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(MeshAgentScriptFunctionsTest, LightingForAllTexturesRewritesEveryEntryOnlyWhenTheKeyIsThere)
{
    const Symbol key("Render Lighting Groups");
    Run("AgentSetLightingForAllTextures('Hero', 'Warm')");
    EXPECT_EQ(AgentProps()->GetKeyValue<SymbolMap>(key), nullptr);
    EXPECT_EQ(mAgent->GetRuntimeProps()->FindLocalKeyInfo(key), nullptr);

    const SymbolMap classGroups{{Symbol("skin"), Symbol("Cold")}, {Symbol("eyes"), Symbol("Rim")}};
    mClassProps.GetObject()->SetKeyValue(key, classGroups);
    Run("AgentSetLightingForAllTextures('Hero', 'Warm')");
    const SymbolMap* groups = AgentProps()->GetKeyValue<SymbolMap>(key);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(*groups, (SymbolMap{{Symbol("skin"), Symbol("Warm")}, {Symbol("eyes"), Symbol("Warm")}}));
    // The class set keeps its own.
    EXPECT_EQ(*mClassProps.GetObject()->GetKeyValue<SymbolMap>(key), classGroups);
}

TEST_F(MeshAgentScriptFunctionsTest, AlphaBlendedTextureComesFromTheFlagOrAMaterialOfBlendModeOne)
{
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Hero'))"), "false");
    RenderObject_Mesh* mesh = GiveMesh();
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Hero'))"), "false");
    mesh->mbForceAsAlpha = true;
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Hero'))"), "true");
    mesh->mbForceAsAlpha = false;

    // A mesh with an opaque and then an alpha material.
    auto* d3dMesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
    HandleBase meshRecord = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("alpha_test.d3dmesh")), d3dMesh,
                                                          GetMetaClassDescription<D3DMesh>());
    mCached.push_back(meshRecord);
    Handle<PropertySet> materials[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        SetEnumKey(set, MaterialKeys::kBlendMode, "EnumQXMaterialLightModelType", i);
        HandleBase record =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(i == 0 ? "opaque.prop" : "alpha.prop")), set,
                                          GetMetaClassDescription<PropertySet>());
        mCached.push_back(record);
        materials[i] = Handle<PropertySet>(record.GetHandleObjectInfo());
    }
    QXMeshMaterial entry;
    entry.mhMaterial = materials[0];
    d3dMesh->mMeshData.mMaterials.Push(entry);
    MeshInstance instance;
    instance.mhD3DMesh = Handle<D3DMesh>(meshRecord.GetHandleObjectInfo());
    mesh->mMeshInstanceList.Push(instance);
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Hero'))"), "false");
    entry.mhMaterial = materials[1];
    d3dMesh->mMeshData.mMaterials.Push(entry);
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Hero'))"), "true");
    EXPECT_EQ(Run("return tostring(AgentHasAlphaBlendedTexture('Nobody'))"), "false");
}

TEST_F(MeshAgentScriptFunctionsTest, ControllersAndTheirHighestPriority)
{
    // No agent, no manager, no controllers: an empty table and the lowest 32-bit integer.
    for (const char* agent : {"'Nobody'", "'Hero'"})
    {
        EXPECT_EQ(Run(std::string("return #AgentGetControllers(") + agent + ")"), "0") << agent;
        EXPECT_EQ(Run(std::string("return AgentGetPriorityOfHighestPriorityContoller(") + agent + ")"), "-2147483648")
            << agent;
    }
    AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Run("return AgentGetPriorityOfHighestPriorityContoller('Hero')"), "-2147483648");

    const int32_t priorities[] = {-7, 12, 3};
    for (int32_t priority : priorities)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetPriority(priority);
        manager->mpControllers.insert(controller);
    }
    EXPECT_EQ(Run("return #AgentGetControllers('Hero')"), "3");
    EXPECT_EQ(
        Run("local t = AgentGetControllers('Hero') local s = 0 for i = 1, 3 do s = s + ControllerGetPriority(t[i]) "
            "end return s"),
        "8");
    EXPECT_EQ(Run("return AgentGetPriorityOfHighestPriorityContoller('Hero')"), "12");
    manager->mpControllers.clear();
}
} // namespace
