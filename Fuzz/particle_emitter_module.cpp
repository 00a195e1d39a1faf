// libFuzzer target of the particle emitter module: one emitter agent of a scene, with a sprite sheet
// and property curves in the object cache; a byte program stores hostile values into the emitter's
// keys (floats with NaN and infinities, huge and negative counts, values of the wrong type), steps
// the scene's particle manager by hostile times, moves the agent (NaN positions among them), changes
// the LOD scales, restarts and kills the emitter, reads its counters and destroys and remakes its
// agent. After every step: the live count is never negative and equals the particles the buckets
// hold (no job runs, so none dies), the buckets' reserve and emitter counts are never negative, and
// no update makes more than its batch. With PARTICLE_EMITTER_MODULE_FUZZ_SEEDS=<folder> set, seeds are
// first written there.

#include "FuzzSupport.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleEmitterKeys.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleProperties.h"
#include "particles/ParticlesStartUp.h"
#include "properties/ModulePropertyFiles.h"
#include "render/ParticleSprite.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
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
constexpr size_t kEmitterModuleMaxSteps = 128;
constexpr int32_t kEmitterModuleBatch = 16384;

Handle<PropertySet> gEmitterClass;
Handle<ParticleSprite> gSprite;
Handle<ParticleProperties> gProperties;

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
                                    1.0f / 60.0f,
                                    10.0f,
                                    -5.0f,
                                    1e9f,
                                    1e30f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    1e-30f};
    return kFloats[program.Byte() % (sizeof(kFloats) / sizeof(kFloats[0]))];
}

int32_t ReadCount(FuzzProgram& program)
{
    static const int32_t kCounts[] = {0, 1, 3, 100, -1, -100000, 2000000000, std::numeric_limits<int32_t>::min()};
    return kCounts[program.Byte() % (sizeof(kCounts) / sizeof(kCounts[0]))];
}

// A value of one of the emitter's key types, the wrong one for most keys.
void StoreValue(PropertySet& props, const Symbol& key, FuzzProgram& program)
{
    switch (program.Byte() % 10)
    {
    case 0:
    case 1: props.SetKeyValue(key, ReadFloat(program)); break;
    case 2: props.SetKeyValue(key, (program.Byte() & 1) != 0); break;
    case 3: props.SetKeyValue(key, ReadCount(program)); break;
    case 4:
        props.SetKeyValue(key, Color(ReadFloat(program), ReadFloat(program), ReadFloat(program), ReadFloat(program)));
        break;
    case 5: props.SetKeyValue(key, Vector3(ReadFloat(program), ReadFloat(program), ReadFloat(program))); break;
    case 6: props.SetKeyValue(key, gSprite); break;
    case 7: props.SetKeyValue(key, gProperties); break;
    case 8: props.SetKeyValue(key, String("EmitterModuleAgent")); break;
    default: props.SetKeyValue(key, Symbol("group")); break;
    }
    props.CallPendingKeyCallbacks(true);
}

Agent* MakeEmitterAgent(Scene& scene)
{
    Scene::AgentInfo* info = scene.FindAgentInfo(Symbol("EmitterModuleAgent"));
    if (info == nullptr)
        info = scene.AddAgentInfo("EmitterModuleAgent", gEmitterClass);
    Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
    Require(agent != nullptr);
    agent->GetAgentProps()->ClearKeys(false);
    agent->GetAgentProps()->SetKeyValue(Symbol("Emitter - Sprite"), gSprite);
    agent->GetAgentProps()->SetKeyValue(Symbol("Emitter - Properties"), gProperties);
    SetupAllAgentModules(agent);
    Require(ParticleEmitter::FindForAgent(agent) != nullptr);
    return agent;
}

void CheckParticles(Scene& scene, const ParticleEmitter& emitter)
{
    const ParticleManager* manager = scene.GetParticleManagerIfAny();
    Require(manager != nullptr);
    int64_t held = 0;
    for (ParticleBucket* bucket = manager->GetFirstBucket(); bucket; bucket = ParticleManager::NextBucket(bucket))
    {
        Require(bucket->mReserveCount >= 0);
        Require(bucket->mEmitterCount >= 0);
        held += bucket->GetParticleCount();
    }
    Require(emitter.GetCount() >= 0);
    Require(held == emitter.GetCount());
}

void RunEmitterModule(FuzzProgram& program)
{
    size_t count = 0;
    const ParticleEmitterKeyRow* rows = GetParticleEmitterKeyRows(count);
    Scene scene;
    scene.SetName("particle_emitter_module.scene");
    scene.mbActive = true;
    Agent* agent = MakeEmitterAgent(scene);
    for (size_t step = 0; step < kEmitterModuleMaxSteps && program.More(); ++step)
    {
        if (agent == nullptr)
            agent = MakeEmitterAgent(scene);
        ParticleEmitter* emitter = ParticleEmitter::FindForAgent(agent);
        Require(emitter != nullptr);
        PropertySet& props = *agent->GetAgentProps();
        switch (program.Byte() % 9)
        {
        case 0:
        case 1:
        case 2: StoreValue(props, Symbol(rows[program.Byte() % count].mpName), program); break;
        case 3:
        case 4:
        {
            const int32_t before = emitter->GetAndResetSpawnCounter();
            scene.GetParticleManager()->Update(ReadFloat(program));
            Require(emitter->GetAndResetSpawnCounter() <= kEmitterModuleBatch);
            emitter->miSpawnCounter = before;
            break;
        }
        case 5:
            agent->GetNode()->SetWorldPosition(Vector3(ReadFloat(program), ReadFloat(program), ReadFloat(program)));
            break;
        case 6:
        {
            ParticleLODKey& lod = emitter->mpState->mLOD[program.Byte() % ParticleEmitterState::kLODLevels];
            lod.mCountScale = ReadFloat(program);
            lod.mLifeScale = ReadFloat(program);
            break;
        }
        case 7:
            if (program.Byte() & 1)
                emitter->Restart();
            else
                emitter->Kill();
            break;
        default:
            // Its particles go with its state's last references once the buckets drop them.
            emitter->Kill();
            scene.DestroyAgent(agent);
            scene.ProcessPendingAgentDeletes();
            agent = nullptr;
            break;
        }
        if (agent != nullptr)
            CheckParticles(scene, *ParticleEmitter::FindForAgent(agent));
    }
}

void WriteEmitterModuleSeeds(const char* folder)
{
    // Store a rate, step, move, step, restart, step.
    WriteSeedBytes(folder, 0, ".bin", {0, 1, 1, 5, 3, 4, 5, 1, 2, 3, 3, 4, 7, 1, 3, 4});
    WriteSeedBytes(folder, 1, ".bin", {0, 2, 3, 6, 3, 8, 6, 0, 9, 9, 3, 4, 8});
}

Handle<PropertySet> MakeClass(const char* name)
{
    Handle<PropertySet> handle = Handle<PropertySet>::HandleFromName(Symbol(name));
    handle.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    RequireFuzzSetUp(
        handle.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::ParticleEmitter), false, true, false, false),
        "module parent");
    return handle;
}

template <class T>
Handle<T> CacheObject(T* object, const char* name)
{
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, object, GetMetaClassDescription<T>());
    return Handle<T>(address);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToParticles);
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    HandleObjectInfo* record = GetModulePropertyHandle(ModuleId::ParticleEmitter).GetHandleObjectInfo();
    RequireFuzzSetUp(record != nullptr, "module record");
    record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    ParticleEmitter::WriteModuleDefaults(*static_cast<PropertySet*>(record->GetObject()));
    gEmitterClass = MakeClass("particle_emitter_module.prop");
    auto* sprite = new ParticleSprite();
    sprite->mTextureX = 2000000;
    sprite->mTextureY = 2000000;
    sprite->mAnimations.Push({Symbol("spin"), 0, 4});
    gSprite = CacheObject(sprite, "particle_emitter_module.sprite");
    auto* properties = new ParticleProperties();
    properties->mAnimations.AddDefault();
    properties->mAnimations.AddDefault();
    gProperties = CacheObject(properties, "particle_emitter_module.particle");
    if (const char* folder = std::getenv("PARTICLE_EMITTER_MODULE_FUZZ_SEEDS"))
        WriteEmitterModuleSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    FuzzProgram program{data, size};
    RunEmitterModule(program);
    return 0;
}
