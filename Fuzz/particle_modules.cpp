// libFuzzer target of the particle affector and effect group modules: three affector agents, an
// effect group agent and two emitter agents (stand-in emitter keys) in one scene; a byte program
// stores hostile values into the affectors' and the group's keys (NaN and infinite floats, types out
// of range, values of the wrong type, group sets of three names), moves and turns the affectors'
// nodes (NaN among them), hangs the emitters under the group, a plain holder or nothing, destroys and
// remakes agents, steps the scene's particle manager by any time step, and steps a bucket of
// particles (world or emitter space) through one of the groups. After every manager step: each group
// has exactly the affectors that name it as members and holds the records their types and enable
// states give (planes and counters per kill box, spheres split from ellipsoids), every kill plane
// names an existing counter, bounces and drains are never negative or NaN; the emitters' keys keep
// their types; a stepped bucket never gains particles. With PARTICLE_MODULES_FUZZ_SEEDS=<folder>
// set, seeds are first written there.

#include "FuzzSupport.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleAffectorEnumKeys.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleAffectorRegistry.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleManager.h"
#include "particles/ParticlesStartUp.h"
#include "particles/VfxGroup.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "support/ConsoleCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
constexpr size_t kParticleModulesMaxSteps = 256;
constexpr int kParticleModulesAffectors = 3;
constexpr int kParticleModulesEmitters = 2;

const char* const kParticleModulesGroups[] = {"g0", "g1", "g2"};

Handle<PropertySet> gAffectorClass;
Handle<PropertySet> gVfxClass;
Handle<PropertySet> gEmitterClass;
Handle<PropertySet> gHolderClass;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

float ReadFloat(FuzzProgram& program)
{
    static const float kFloats[] = {0.0f,
                                    1.0f,
                                    -1.0f,
                                    0.5f,
                                    2.0f,
                                    1e-7f,
                                    -3.0f,
                                    1e9f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    1e-30f};
    return kFloats[program.Byte() % (sizeof(kFloats) / sizeof(kFloats[0]))];
}

Vector3 ReadVector(FuzzProgram& program)
{
    const float x = ReadFloat(program);
    const float y = ReadFloat(program);
    return Vector3(x, y, ReadFloat(program));
}

// A value of a likely type for the module keys, of another type otherwise.
void StoreValue(PropertySet& props, const Symbol& key, FuzzProgram& program)
{
    switch (program.Byte() % 11)
    {
    case 0: props.SetKeyValue(key, ReadFloat(program)); break;
    case 1: props.SetKeyValue(key, (program.Byte() & 1) != 0); break;
    case 2: props.SetKeyValue(key, static_cast<int32_t>(program.Byte()) - 8); break;
    case 3: props.SetKeyValue(key, ReadVector(program)); break;
    case 4: // -1 to 10: beyond the types
        WriteParticleEnumKey(props, key, GetMetaClassDescription<EnumParticleAffectorType>(),
                             static_cast<int32_t>(program.Byte() % 12) - 1);
        break;
    case 5:
    {
        Set<Symbol> groups;
        const uint8_t bits = program.Byte();
        for (int i = 0; i < 3; ++i)
            if (bits & (1 << i))
                groups.insert(Symbol(kParticleModulesGroups[i]));
        props.SetKeyValue(key, groups);
        break;
    }
    case 6:
        WriteParticleEnumKey(props, key, GetMetaClassDescription<EnumEmittersEnableType>(),
                             static_cast<int32_t>(program.Byte() % 6) - 1);
        break;
    case 7:
        WriteParticleEnumKey(props, key, GetMetaClassDescription<EnumEmitterTriggerEnable>(),
                             static_cast<int32_t>(program.Byte() % 7) - 1);
        break;
    case 8: props.SetKeyValue(key, Symbol(kParticleModulesGroups[program.Byte() % 3])); break;
    case 9: props.SetKeyValue(key, Color(ReadFloat(program), 0.5f, 1.0f, 1.0f)); break;
    default: props.SetKeyValue(key, String("text")); break;
    }
}

const char* const kAffectorKeys[] = {
    "Affector - Groups",        "Affector - Enabled",     "Affector - Type",          "Force - Strength",
    "Attractor - Strength",     "Attractor - Life Drain", "Attractor - Max Distance", "KillVolume - Extents",
    "KillVolume - Kill Inside", "Collider - Bounce",      "Collider - Life Drain",    "Collider - Size",
};
const char* const kVfxKeys[] = {
    "Emitters - Enabled",        "Emitters - Time Scale",  "Emitters - Max Particles",   "Emitters - Local Space",
    "Emitters - Particle Group", "Emitters - Global Tint", "Emitters - Trigger Enable",  "Enable Type",
    "Spawn - Automatic",         "Spawn - Delay",          "Spawn - Delay Random Scale", "Emitters - Local Rotation",
};
// The stand-in emitter file: these keys and types must survive whatever the group writes.
struct EmitterKey
{
    const char* mpKey;
    MetaClassDescription* (*mpType)();
};
const EmitterKey kEmitterKeys[] = {
    {"Emitter - Enabled", &GetMetaClassDescription<bool>},
    {"Emitter - Time Scale", &GetMetaClassDescription<float>},
    {"Emitter - Max Particles", &GetMetaClassDescription<int32_t>},
    {"Emitter - Local Space", &GetMetaClassDescription<bool>},
    {"Emitter - Particle Group", &GetMetaClassDescription<Symbol>},
    {"Emitter - Global Tint", &GetMetaClassDescription<Color>},
    {"Emitter - Trigger Enable", &GetMetaClassDescription<EnumEmitterTriggerEnable>},
};

Agent* MakeAgent(Scene& scene, const char* name, const Handle<PropertySet>& classSet)
{
    Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(name));
    if (info == nullptr)
        info = scene.AddAgentInfo(name, classSet);
    Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
    Require(agent != nullptr);
    agent->GetRuntimeProps()->ClearKeys(true);
    SetupAllAgentModules(agent);
    return agent;
}

void Destroy(Scene& scene, Agent*& agent)
{
    if (agent == nullptr)
        return;
    scene.DestroyAgent(agent);
    scene.ProcessPendingAgentDeletes();
    agent = nullptr;
}

ParticleAffector* AffectorOf(Agent* agent)
{
    return agent != nullptr ? agent->GetNode()->GetObjData<ParticleAffector>(Symbol()) : nullptr;
}

bool SameSize(float a, float b)
{
    return !(a < b) && !(a > b);
}

void CheckGroup(const ParticleAffectorGroup& group, const Symbol& name, Agent* const (&affectors)[3])
{
    size_t members = 0;
    int32_t attractors = 0, killPlanes = 0, counters = 0, planes = 0, spheres = 0, ellipsoids = 0, boxes = 0,
            cylinders = 0;
    for (Agent* agent : affectors)
    {
        const ParticleAffector* affector = AffectorOf(agent);
        if (affector == nullptr || affector->GetGroups().find(name) == affector->GetGroups().end())
            continue;
        ++members;
        const ParticleAffectorSettings& s = affector->GetSettings();
        if (!s.mbEnabled)
            continue;
        switch (s.miType)
        {
        case eParticleAffector_Attractor: ++attractors; break;
        case eParticleAffector_KillPlane:
            ++killPlanes;
            ++counters;
            break;
        case eParticleAffector_KillBox:
            killPlanes += 6;
            counters += s.mbKillInside ? 1 : 6;
            break;
        case eParticleAffector_CollisionPlane: ++planes; break;
        case eParticleAffector_CollisionSphere:
        {
            const Vector3& v = s.mColliderSize;
            (SameSize(v.x, v.y) && SameSize(v.y, v.z) ? spheres : ellipsoids) += 1;
            break;
        }
        case eParticleAffector_CollisionBox: ++boxes; break;
        case eParticleAffector_CollisionCylinder: ++cylinders; break;
        default: break;
        }
    }
    Require(group.mMembers.size() == members);
    Require(!group.IsDirty());
    Require(group.mAttractors.GetSize() == attractors);
    Require(group.mKillPlanes.GetSize() == killPlanes);
    Require(group.mKillCounters.GetSize() == counters);
    Require(group.mCollisionPlanes.GetSize() == planes);
    Require(group.mCollisionSpheres.GetSize() == spheres);
    Require(group.mCollisionEllipsoids.GetSize() == ellipsoids);
    Require(group.mCollisionBoxes.GetSize() == boxes);
    Require(group.mCollisionCylinders.GetSize() == cylinders);
    for (int32_t i = 0; i < group.mKillPlanes.GetSize(); ++i)
        Require(group.mKillPlanes[i].miKillCounter < static_cast<uint32_t>(group.mKillCounters.GetSize()));
    for (int32_t i = 0; i < group.mCollisionPlanes.GetSize(); ++i)
        Require(group.mCollisionPlanes[i].mBounce >= 0.0f && group.mCollisionPlanes[i].mLifeDrain >= 0.0f);
    for (const DArray<ParticleColliderParams>* colliders :
         {&group.mCollisionBoxes, &group.mCollisionSpheres, &group.mCollisionEllipsoids, &group.mCollisionCylinders})
        for (int32_t i = 0; i < colliders->GetSize(); ++i)
            Require((*colliders)[i].mBounce >= 0.0f && (*colliders)[i].mLifeDrain >= 0.0f);
    for (int32_t i = 0; i < group.mAttractors.GetSize(); ++i)
        Require(group.mAttractors[i].mFalloff >= 0.0f && group.mAttractors[i].mLifeDrain >= 0.0f);
}

void CheckEmitterKeys(Agent* const (&emitters)[kParticleModulesEmitters])
{
    for (Agent* emitter : emitters)
    {
        if (emitter == nullptr)
            continue;
        for (const EmitterKey& key : kEmitterKeys)
            Require(emitter->GetAgentProps()->GetKeyMetaClassDescription(Symbol(key.mpKey)) == key.mpType());
    }
}

// A few particles of one state through one step of a bucket of the group, in world space or in the
// state's: the count never grows and every death is counted off the state.
void StepBucket(ParticleManager& manager, FuzzProgram& program)
{
    ParticleAffectorGroup* group =
        GetParticleAffectorGroup(manager, Symbol(kParticleModulesGroups[program.Byte() % 3]));
    Require(group != nullptr);
    Ptr<ParticleEmitterState> state = ParticleEmitterState::Create();
    Require(state != nullptr);
    state->mWorldMatrix.FromTranslation(ReadVector(program));
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mpAffectorGroup = group;
    if (program.Byte() & 1)
        bucket.mKey.mpLocalSpaceState = state;
    const int32_t count = 1 + program.Byte() % 8;
    for (int32_t i = 0; i < count; ++i)
    {
        ParticleEntryOf<0>* entry = bucket.mEntries.AddDefault();
        Require(entry != nullptr);
        entry->mpEmitterState = state;
        ++state->miLiveCount;
        entry->mPosition = ReadVector(program);
        entry->mVelocity = ReadVector(program);
        entry->mLife = 1.0f + static_cast<float>(program.Byte() % 4);
        entry->mSize = 0.1f;
        entry->mBounce = 1.0f;
    }
    bucket.SimulateParticles(ReadFloat(program));
    Require(bucket.GetParticleCount() <= count);
    Require(state->miLiveCount == bucket.GetParticleCount());
    bucket.RemoveAllParticles();
}

void RunParticleModules(FuzzProgram& program)
{
    Scene scene;
    scene.SetName("particle_modules.scene");
    ParticleManager* manager = scene.GetParticleManager();
    Require(manager != nullptr);
    Agent* affectors[kParticleModulesAffectors] = {};
    const char* const affectorNames[] = {"Affector0", "Affector1", "Affector2"};
    for (int i = 0; i < kParticleModulesAffectors; ++i)
        affectors[i] = MakeAgent(scene, affectorNames[i], gAffectorClass);
    Agent* group = MakeAgent(scene, "Group", gVfxClass);
    Agent* holder = MakeAgent(scene, "Holder", gHolderClass);
    Agent* emitters[kParticleModulesEmitters] = {};
    const char* const emitterNames[] = {"Emitter0", "Emitter1"};
    for (int i = 0; i < kParticleModulesEmitters; ++i)
        emitters[i] = MakeAgent(scene, emitterNames[i], gEmitterClass);

    for (size_t step = 0; step < kParticleModulesMaxSteps && program.More(); ++step)
    {
        const uint8_t op = program.Byte() % 7;
        const uint8_t pick = program.Byte();
        if (op == 0)
        {
            Agent* agent = affectors[pick % kParticleModulesAffectors];
            if (agent == nullptr)
                continue;
            PropertySet* props = agent->GetAgentProps();
            StoreValue(*props, Symbol(kAffectorKeys[program.Byte() % 12]), program);
            props->CallPendingKeyCallbacks(true);
        }
        else if (op == 1)
        {
            Agent* agent = affectors[pick % kParticleModulesAffectors];
            if (agent == nullptr)
                continue;
            const Vector3 position = ReadVector(program);
            const Quaternion rotation(ReadFloat(program), ReadFloat(program), 0.0f, 1.0f);
            agent->GetNode()->SetWorldTransform(Transform(rotation, position));
        }
        else if (op == 2)
        {
            Agent*& agent = affectors[pick % kParticleModulesAffectors];
            if (agent != nullptr)
                Destroy(scene, agent);
            else
                agent = MakeAgent(scene, affectorNames[pick % kParticleModulesAffectors], gAffectorClass);
        }
        else if (op == 3)
        {
            if (group == nullptr)
            {
                group = MakeAgent(scene, "Group", gVfxClass);
                continue;
            }
            if ((pick & 15) == 0)
            {
                Destroy(scene, group);
                continue;
            }
            PropertySet* props = group->GetAgentProps();
            StoreValue(*props, Symbol(kVfxKeys[program.Byte() % 12]), program);
            props->CallPendingKeyCallbacks(true);
        }
        else if (op == 4)
        {
            Agent* emitter = emitters[pick % kParticleModulesEmitters];
            const uint8_t where = program.Byte() % 3;
            if (where == 0 && group != nullptr)
                emitter->GetNode()->SetParent(group->GetNode(), true);
            else if (where == 1)
            {
                emitter->GetNode()->SetParent(holder->GetNode(), true);
                if (group != nullptr)
                    holder->GetNode()->SetParent(group->GetNode(), true);
            }
            else
                emitter->GetNode()->Detach(true);
        }
        else if (op == 5)
        {
            manager->Update(ReadFloat(program));
            ParticleAffectorRegistry* registry = FindParticleAffectorRegistry(manager);
            Require(registry != nullptr);
            for (const char* name : kParticleModulesGroups)
                if (const ParticleAffectorGroup* g = registry->FindGroup(Symbol(name)))
                    CheckGroup(*g, Symbol(name), affectors);
            CheckEmitterKeys(emitters);
        }
        else
            StepBucket(*manager, program);
    }
    for (Agent*& agent : affectors)
        Destroy(scene, agent);
    Destroy(scene, group);
}

void WriteParticleModulesSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 0, 0, 5, 7, 0, 0, 2, 4, 4, 5, 0, 0},             // a kill box in g0, one frame
        {0, 1, 0, 5, 3, 0, 1, 1, 4, 5, 5, 0, 6, 0, 0, 0, 1}, // moved, stepped through a bucket
        {4, 0, 0, 3, 1, 1, 1, 5, 0, 0, 3, 2, 3, 8, 5, 0},    // an emitter under the group, overrides
        {2, 1, 5, 0, 2, 1, 5, 0},                            // destroyed and remade around frames
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

Handle<PropertySet> MakeClass(const char* name, std::initializer_list<ModuleId> modules)
{
    Handle<PropertySet> handle = Handle<PropertySet>::HandleFromName(Symbol(name));
    handle.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    for (ModuleId id : modules)
        RequireFuzzSetUp(handle.GetObject()->AddParent(GetModulePropertyHandle(id), false, true, false, false),
                         "module parent");
    return handle;
}

PropertySet& ModuleSet(ModuleId id)
{
    HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
    RequireFuzzSetUp(record != nullptr, "module record");
    record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    return *static_cast<PropertySet*>(record->GetObject());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    WriteParticleAffectorModuleDefaults(ModuleSet(ModuleId::ParticleAffector));
    WriteVfxGroupModuleDefaults(ModuleSet(ModuleId::VfxGroup));
    PropertySet& emitter = ModuleSet(ModuleId::ParticleEmitter);
    emitter.SetKeyValue(Symbol("Emitter - Enabled"), true);
    emitter.SetKeyValue(Symbol("Emitter - Time Scale"), 1.0f);
    emitter.SetKeyValue(Symbol("Emitter - Max Particles"), int32_t{10});
    emitter.SetKeyValue(Symbol("Emitter - Local Space"), false);
    emitter.SetKeyValue(Symbol("Emitter - Particle Group"), Symbol());
    emitter.SetKeyValue(Symbol("Emitter - Global Tint"), Color(1, 1, 1, 1));
    WriteParticleEnumKey(emitter, Symbol("Emitter - Trigger Enable"),
                         GetMetaClassDescription<EnumEmitterTriggerEnable>(), 4);
    gAffectorClass = MakeClass("particle_modules_affector.prop", {ModuleId::ParticleAffector});
    gVfxClass = MakeClass("particle_modules_group.prop", {ModuleId::VfxGroup});
    gEmitterClass = MakeClass("particle_modules_emitter.prop", {ModuleId::ParticleEmitter});
    gHolderClass = MakeClass("particle_modules_holder.prop", {});
    if (const char* folder = std::getenv("PARTICLE_MODULES_FUZZ_SEEDS"))
        WriteParticleModulesSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    FuzzProgram program{data, size};
    RunParticleModules(program);
    return 0;
}
