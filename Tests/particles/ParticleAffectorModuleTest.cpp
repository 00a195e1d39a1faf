// The affector and effect group modules on agents: set-up from the module files, keys reaching the
// objects (of the right type only), the agent's moves rebuilding its groups, the agent's end
// leaving them, and an effect group writing its overrides and enables into its child emitters'
// keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleAffectorEnumKeys.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleAffectorRegistry.h"
#include "particles/ParticleManager.h"
#include "particles/VfxGroup.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "support/ModulePropertySetsSupport.h"

namespace
{

class ParticleModulesTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        WriteParticleAffectorModuleDefaults(*ModuleSet(ModuleId::ParticleAffector));
        WriteVfxGroupModuleDefaults(*ModuleSet(ModuleId::VfxGroup));
        // A stand-in emitter file with a few of the emitter's keys, of the types the group writes.
        PropertySet* emitter = ModuleSet(ModuleId::ParticleEmitter);
        emitter->SetKeyValue(Symbol("Emitter - Enabled"), true);
        emitter->SetKeyValue(Symbol("Emitter - Time Scale"), 1.0f);
        emitter->SetKeyValue(Symbol("Emitter - Max Particles"), int32_t{100});
        emitter->SetKeyValue(Symbol("Emitter - Local Space"), false);
        emitter->SetKeyValue(Symbol("Emitter - Particle Group"), Symbol());
        emitter->SetKeyValue(Symbol("Emitter - Global Tint"), Color(1, 1, 1, 1));
        emitter->SetKeyValue(Symbol("Emitter - Global Alpha"), int32_t{7}); // not the group's type
        WriteParticleEnumKey(*emitter, Symbol("Emitter - Trigger Enable"),
                             GetMetaClassDescription<EnumEmitterTriggerEnable>(), 4);
        static int32_t sRuns = 0;
        mScene = mScenes.Make(scenetest::PerTestSceneName(("particles_" + std::to_string(++sRuns)).c_str()).c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, ModuleId module)
    {
        const std::string className = scenetest::PerTestSceneName(name) + "_class.prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (!AddModule(*classSet.GetObject(), module))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    static void SetEnumKey(Agent* agent, const char* key, MetaClassDescription* type, int32_t value)
    {
        PropertySet* props = agent->GetAgentProps();
        WriteParticleEnumKey(*props, Symbol(key), type, value);
        props->CallPendingKeyCallbacks(true);
    }
    template <class T>
    static T Key(Agent* agent, const char* key)
    {
        const T* value = agent->GetAgentProps()->GetKeyValue<T>(Symbol(key));
        return value != nullptr ? *value : T();
    }
    ParticleManager& Manager() { return *mScene->GetParticleManager(); }
    ParticleAffectorGroup* Group(const char* name) { return GetParticleAffectorGroup(Manager(), Symbol(name)); }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

Set<Symbol> ModuleGroups(std::initializer_list<const char*> names)
{
    Set<Symbol> out;
    for (const char* name : names)
        out.insert(Symbol(name));
    return out;
}

TEST_F(ParticleModulesTest, TheAffectorFileHoldsEveryKeyAtItsDefault)
{
    PropertySet file;
    WriteParticleAffectorModuleDefaults(file);
    EXPECT_EQ(file.GetNumKeys(false), 12);
    EXPECT_EQ(
        ReadParticleEnumKey(file, Symbol("Affector - Type"), GetMetaClassDescription<EnumParticleAffectorType>(), -1),
        eParticleAffector_Attractor);
    ASSERT_NE(file.GetKeyValue<Set<Symbol>>(Symbol("Affector - Groups")), nullptr);
    EXPECT_TRUE(file.GetKeyValue<Set<Symbol>>(Symbol("Affector - Groups"))->empty());
    const struct
    {
        const char* key;
        float value;
    } floats[] = {{"Force - Strength", 1.0f},          {"Attractor - Strength", 1.0f}, {"Attractor - Life Drain", 0.0f},
                  {"Attractor - Max Distance", 10.0f}, {"Collider - Bounce", 1.0f},    {"Collider - Life Drain", 0.0f}};
    for (const auto& f : floats)
    {
        ASSERT_NE(file.GetKeyValue<float>(Symbol(f.key)), nullptr) << f.key;
        EXPECT_EQ(*file.GetKeyValue<float>(Symbol(f.key)), f.value) << f.key;
    }
    EXPECT_EQ(*file.GetKeyValue<Vector3>(Symbol("KillVolume - Extents")), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(*file.GetKeyValue<Vector3>(Symbol("Collider - Size")), Vector3(1, 1, 1));
    EXPECT_TRUE(*file.GetKeyValue<bool>(Symbol("Affector - Enabled")));
    EXPECT_TRUE(*file.GetKeyValue<bool>(Symbol("KillVolume - Kill Inside")));
}

TEST_F(ParticleModulesTest, AnAgentWithTheModuleGetsAnAffectorThatFollowsItsKeysAndNode)
{
    Agent* plain = AddAgent("Plain", ModuleId::VfxGroup);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetNode()->GetObjData<ParticleAffector>(Symbol()), nullptr);

    Agent* agent = AddAgent("Floor", ModuleId::ParticleAffector);
    ASSERT_NE(agent, nullptr);
    ParticleAffector* affector = agent->GetNode()->GetObjData<ParticleAffector>(Symbol());
    ASSERT_NE(affector, nullptr);
    EXPECT_EQ(affector->GetSettings().miType, eParticleAffector_Attractor) << "the file's default arrived";
    ParticleAffectorRegistry* registry = FindParticleAffectorRegistry(&Manager());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetAffectors(), (std::vector<ParticleAffector*>{affector}));

    SetEnumKey(agent, "Affector - Type", GetMetaClassDescription<EnumParticleAffectorType>(),
               eParticleAffector_KillBox);
    SetKey(agent, "Affector - Groups", ModuleGroups({"fx"}));
    SetKey(agent, "KillVolume - Extents", Vector3(1, 2, 3));
    SetKey(agent, "KillVolume - Kill Inside", false);
    // A value of another type is not read as the key's type.
    SetKey(agent, "Collider - Size", 5.0f);
    SetKey(agent, "Affector - Type", 3.0f);
    EXPECT_EQ(affector->GetSettings().miType, eParticleAffector_KillBox);
    EXPECT_EQ(affector->GetSettings().mColliderSize, Vector3(1, 1, 1));

    agent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(10, 0, 0)));
    Manager().Update(0.0f);
    ParticleAffectorGroup* fx = Group("fx");
    ASSERT_EQ(fx->mKillPlanes.GetSize(), 6);
    EXPECT_EQ(fx->mKillCounters.GetSize(), 6);
    EXPECT_EQ(fx->mKillPlanes[0].mNormal, Vector3(1, 0, 0));
    EXPECT_EQ(fx->mKillPlanes[0].mDistance, -11.0f);

    // Moving the agent moves the box at the next frame.
    agent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(20, 0, 0)));
    Manager().Update(0.0f);
    EXPECT_EQ(fx->mKillPlanes[0].mDistance, -21.0f);
    EXPECT_EQ(fx->mKillPlanes[1].mDistance, 19.0f);
}

TEST_F(ParticleModulesTest, AnAgentTurningTurnsItsPlanesAndColliders)
{
    Agent* agent = AddAgent("Wall", ModuleId::ParticleAffector);
    ASSERT_NE(agent, nullptr);
    SetEnumKey(agent, "Affector - Type", GetMetaClassDescription<EnumParticleAffectorType>(),
               eParticleAffector_CollisionPlane);
    SetKey(agent, "Affector - Groups", ModuleGroups({"walls"}));
    // A quarter turn about x: the forward axis leaves z for the y axis.
    const float half = 0.70710678f;
    const Quaternion turn(-half, 0.0f, 0.0f, half);
    const Vector3 forward = RotateVector(Vector3(0, 0, 1), turn);
    ASSERT_NEAR(std::abs(forward.y), 1.0f, 1e-6f);
    agent->GetNode()->SetWorldTransform(Transform(turn, Vector3(0, 3, 4)));
    Manager().Update(0.0f);
    ParticleAffectorGroup* walls = Group("walls");
    ASSERT_EQ(walls->mCollisionPlanes.GetSize(), 1);
    const ParticleCollisionPlaneParams& plane = walls->mCollisionPlanes[0];
    EXPECT_NEAR(plane.mNormal.x, -forward.x, 1e-6f);
    EXPECT_NEAR(plane.mNormal.y, -forward.y, 1e-6f);
    EXPECT_NEAR(plane.mNormal.z, -forward.z, 1e-6f);
    EXPECT_NEAR(plane.mDistance, 3.0f * forward.y, 1e-5f) << "the plane passes through the agent";
}

TEST_F(ParticleModulesTest, DestroyingTheAgentTakesItsAffectorOutOfItsGroups)
{
    Agent* agent = AddAgent("Pull", ModuleId::ParticleAffector);
    ASSERT_NE(agent, nullptr);
    SetKey(agent, "Affector - Groups", ModuleGroups({"pull"}));
    Manager().Update(0.0f);
    ParticleAffectorGroup* pull = Group("pull");
    EXPECT_EQ(pull->mAttractors.GetSize(), 1);
    mScene->DestroyAgent(agent);
    mScene->ProcessPendingAgentDeletes();
    Manager().Update(0.0f);
    EXPECT_EQ(pull->mAttractors.GetSize(), 0);
    EXPECT_TRUE(FindParticleAffectorRegistry(&Manager())->GetAffectors().empty());
}

TEST_F(ParticleModulesTest, TheEffectGroupFileHoldsNoOverrideByDefault)
{
    PropertySet file;
    WriteVfxGroupModuleDefaults(file);
    EXPECT_EQ(*file.GetKeyValue<float>(Symbol("Emitters - Time Scale")), -1.0f);
    EXPECT_EQ(*file.GetKeyValue<int32_t>(Symbol("Emitters - Max Particles")), -1);
    EXPECT_EQ(*file.GetKeyValue<int32_t>(Symbol("Emitters - Local Space")), -1);
    EXPECT_EQ(*file.GetKeyValue<float>(Symbol("Spawn - Delay")), -1.0f);
    EXPECT_EQ(*file.GetKeyValue<float>(Symbol("Spawn - Delay Random Scale")), 0.0f);
    EXPECT_EQ(*file.GetKeyValue<int32_t>(Symbol("VFX Properties Index")), -1);
    EXPECT_EQ(*file.GetKeyValue<int32_t>(Symbol("VFX Group Properties Index")), -1);
    EXPECT_TRUE(*file.GetKeyValue<bool>(Symbol("Emitters - Enabled")));
    EXPECT_FALSE(*file.GetKeyValue<bool>(Symbol("Spawn - Automatic")));
    EXPECT_EQ(*file.GetKeyValue<Quaternion>(Symbol("Emitters - Local Rotation")), Quaternion());
    EXPECT_EQ(*file.GetKeyValue<Color>(Symbol("Emitters - Global Tint")), Color(1, 1, 1, 1));
    EXPECT_EQ(ReadParticleEnumKey(file, Symbol("Enable Type"), GetMetaClassDescription<EnumEmittersEnableType>(), 0),
              1);
    EXPECT_EQ(ReadParticleEnumKey(file, Symbol("Emitters - Trigger Enable"),
                                  GetMetaClassDescription<EnumEmitterTriggerEnable>(), 0),
              4);
}

class VfxGroupTest : public ParticleModulesTest
{
protected:
    // A group agent with three emitter agents attached below it (one through a plain agent).
    void MakeGroup()
    {
        mGroupAgent = AddAgent("Group", ModuleId::VfxGroup);
        ASSERT_NE(mGroupAgent, nullptr);
        mGroup = mGroupAgent->GetNode()->GetObjData<VfxGroup>(Symbol());
        ASSERT_NE(mGroup, nullptr);
        Agent* holder = AddAgent("Holder", ModuleId::ParticleAffector);
        ASSERT_NE(holder, nullptr);
        holder->GetNode()->SetParent(mGroupAgent->GetNode(), true);
        const char* names[] = {"E1", "E2", "E3"};
        for (int i = 0; i < 3; ++i)
        {
            Agent* emitter = AddAgent(names[i], ModuleId::ParticleEmitter);
            ASSERT_NE(emitter, nullptr);
            emitter->GetNode()->SetParent(i == 2 ? holder->GetNode() : mGroupAgent->GetNode(), true);
            mEmitters.push_back(emitter);
        }
    }
    std::vector<bool> Enabled()
    {
        std::vector<bool> out;
        for (Agent* emitter : mEmitters)
            out.push_back(Key<bool>(emitter, "Emitter - Enabled"));
        return out;
    }

    Agent* mGroupAgent = nullptr;
    VfxGroup* mGroup = nullptr;
    std::vector<Agent*> mEmitters;
};

TEST_F(VfxGroupTest, OverridesThatHoldAValueReachEveryChildEmitter)
{
    MakeGroup();
    Manager().Update(0.0f);
    EXPECT_EQ(mGroup->GetChildren().size(), 3u) << "the emitter below a plain child counts too";
    for (Agent* emitter : mEmitters)
    {
        EXPECT_EQ(Key<float>(emitter, "Emitter - Time Scale"), 1.0f) << "-1 writes nothing";
        EXPECT_EQ(Key<int32_t>(emitter, "Emitter - Max Particles"), 100);
    }

    SetKey(mGroupAgent, "Emitters - Time Scale", 0.5f);
    SetKey(mGroupAgent, "Emitters - Max Particles", int32_t{12});
    SetKey(mGroupAgent, "Emitters - Local Space", int32_t{1});
    SetKey(mGroupAgent, "Emitters - Particle Group", Symbol("sparks"));
    SetKey(mGroupAgent, "Emitters - Global Alpha", 0.25f);
    SetEnumKey(mGroupAgent, "Emitters - Trigger Enable", GetMetaClassDescription<EnumEmitterTriggerEnable>(), 2);
    Manager().Update(0.0f);
    for (Agent* emitter : mEmitters)
    {
        EXPECT_EQ(Key<float>(emitter, "Emitter - Time Scale"), 0.5f);
        EXPECT_EQ(Key<int32_t>(emitter, "Emitter - Max Particles"), 12);
        EXPECT_TRUE(Key<bool>(emitter, "Emitter - Local Space")) << "a switch writes a bool key";
        EXPECT_EQ(Key<Symbol>(emitter, "Emitter - Particle Group"), Symbol("sparks"));
        EXPECT_EQ(Key<int32_t>(emitter, "Emitter - Global Alpha"), 7) << "a key of another type is left alone";
        EXPECT_EQ(ReadParticleEnumKey(*emitter->GetAgentProps(), Symbol("Emitter - Trigger Enable"),
                                      GetMetaClassDescription<EnumEmitterTriggerEnable>(), 0),
                  2);
        EXPECT_FALSE(emitter->GetAgentProps()->ExistKey(Symbol("Emitter - Pre Roll"), true))
            << "no key is made on an emitter";
    }

    // Going back to "none" leaves the emitters as they were last told.
    SetKey(mGroupAgent, "Emitters - Time Scale", -1.0f);
    SetKey(mEmitters[0], "Emitter - Time Scale", 3.0f);
    Manager().Update(0.0f);
    EXPECT_EQ(Key<float>(mEmitters[0], "Emitter - Time Scale"), 3.0f);
}

TEST_F(VfxGroupTest, AChildJoiningLaterGetsTheOverrides)
{
    MakeGroup();
    SetKey(mGroupAgent, "Emitters - Time Scale", 2.0f);
    Manager().Update(0.0f);
    Agent* late = AddAgent("Late", ModuleId::ParticleEmitter);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Key<float>(late, "Emitter - Time Scale"), 1.0f);
    late->GetNode()->SetParent(mGroupAgent->GetNode(), true);
    Manager().Update(0.0f);
    EXPECT_EQ(Key<float>(late, "Emitter - Time Scale"), 2.0f);
}

TEST_F(VfxGroupTest, EnableTypesTurnAllOrOneChildOn)
{
    MakeGroup();
    Manager().Update(0.0f);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true})) << "All";

    SetKey(mGroupAgent, "Emitters - Enabled", false);
    Manager().Update(0.0f);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));

    // Sequential: each time the group turns on, the next child in order.
    SetEnumKey(mGroupAgent, "Enable Type", GetMetaClassDescription<EnumEmittersEnableType>(), eVfxEnable_Sequential);
    std::vector<int32_t> chosen;
    for (int turn = 0; turn < 4; ++turn)
    {
        SetKey(mGroupAgent, "Emitters - Enabled", true);
        Manager().Update(0.0f);
        chosen.push_back(mGroup->GetChosenChild());
        ASSERT_GE(mGroup->GetChosenChild(), 0);
        const Agent* on = mGroup->GetChildren()[static_cast<size_t>(mGroup->GetChosenChild())];
        std::vector<bool> expected;
        for (Agent* emitter : mEmitters)
            expected.push_back(emitter == on);
        EXPECT_EQ(Enabled(), expected) << turn;
        SetKey(mGroupAgent, "Emitters - Enabled", false);
        Manager().Update(0.0f);
    }
    const std::vector<Agent*>& children = mGroup->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(chosen[1], (chosen[0] + 1) % 3);
    EXPECT_EQ(chosen[2], (chosen[1] + 1) % 3);
    EXPECT_EQ(chosen[3], chosen[0]);

    // Random: exactly one child on.
    SetEnumKey(mGroupAgent, "Enable Type", GetMetaClassDescription<EnumEmittersEnableType>(), eVfxEnable_Random);
    SetKey(mGroupAgent, "Emitters - Enabled", true);
    Manager().Update(0.0f);
    const std::vector<bool> on = Enabled();
    EXPECT_EQ(std::count(on.begin(), on.end(), true), 1);
}

TEST_F(VfxGroupTest, AutomaticSpawnWaitsForTheDelay)
{
    MakeGroup();
    SetKey(mGroupAgent, "Spawn - Automatic", true);
    SetKey(mGroupAgent, "Spawn - Delay", 1.0f);
    Manager().Update(0.25f);
    EXPECT_FALSE(mGroup->IsOn());
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));
    Manager().Update(0.5f);
    EXPECT_FALSE(mGroup->IsOn());
    Manager().Update(-5.0f); // a negative step adds nothing
    EXPECT_FALSE(mGroup->IsOn());
    Manager().Update(0.25f);
    EXPECT_TRUE(mGroup->IsOn());
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true}));
}

TEST_F(VfxGroupTest, DestroyingTheGroupAgentLeavesTheRegistry)
{
    MakeGroup();
    ParticleAffectorRegistry* registry = FindParticleAffectorRegistry(&Manager());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetVfxGroups(), (std::vector<VfxGroup*>{mGroup}));
    mScene->DestroyAgent(mGroupAgent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_TRUE(registry->GetVfxGroups().empty());
    Manager().Update(0.0f);
}

} // namespace
